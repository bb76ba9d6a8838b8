// The progress line's text.
#include "host/progress.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct TextCase {
  const char* label;
  int64_t done;
  int64_t total;
  int64_t elapsed_ms;
  int width;
  const char* expected;
};

TEST(Progress, TextTellsPartRateAndTimeLeft) {
  constexpr int64_t kGiB = int64_t{1} << 30;
  const TextCase cases[] = {
      {"Comparing", 0, 1000, 0, 79, "Comparing 0%  0 B of 1000 B"},
      {"Checking", kGiB, 4 * kGiB, 1000, 79,
       "Checking 25%  1.00 GiB of 4.00 GiB  1.00 GiB/s  0:03 left"},
      {"Writing", 1 << 20, 10 * kGiB, 1000, 79,
       "Writing 0%  1.00 MiB of 10.0 GiB  1.00 MiB/s  2:50:39 left"},
      {"Comparing", 5 * kGiB + 1, 5 * kGiB + 1, 2000, 79,
       "Comparing 100%  5.00 GiB of 5.00 GiB  2.50 GiB/s  0:00 left"},
      // Never more than the total, never wider than the line.
      {"Checking", 2000, 1000, 1000, 79, "Checking 100%  1000 B of 1000 B  1000 B/s  0:00 left"},
      {"Checking", kGiB, 4 * kGiB, 1000, 12, "Checking 25%"},
      {"Checking", kGiB, 4 * kGiB, 1000, 0, ""},
      {"Reading the patch", 300 << 20, 1200 << 20, 3000, 79,
       "Reading the patch 25%  300 MiB of 1.17 GiB  100 MiB/s  0:09 left"},
  };
  for (const TextCase& each : cases)
    EXPECT_EQ(progress_text(each.label, each.done, each.total, each.elapsed_ms, each.width),
              each.expected);
}

// A patch's check and writes count edits: a huge patch of one-byte edits
// would read as a few KiB a second.
TEST(Progress, EditsAreCountedWithTheirThousandsApart) {
  const TextCase cases[] = {
      {"Checking", 250000, 1000000, 5000, 79,
       "Checking 25%  250,000 of 1,000,000 edits  50,000 edits/s  0:15 left"},
      {"Writing", 0, 1, 0, 79, "Writing 0%  0 of 1 edit"},
      {"Writing", 999, 12345678901, 1000, 79,
       "Writing 0%  999 of 12,345,678,901 edits  999 edits/s  3432:47:16 left"},
  };
  for (const TextCase& each : cases)
    EXPECT_EQ(progress_text(each.label, each.done, each.total, each.elapsed_ms, each.width,
                            ProgressUnit::kEdits),
              each.expected);
}

}  // namespace
}  // namespace kv
