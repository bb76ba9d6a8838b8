#include "lib/f/patch_edits.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Edits of every size, past a block of entries and across chunks of bytes,
// come back exactly as they were kept, and a kept edit's bytes never move.
TEST(PatchEdits, KeepsEveryEditAsGiven) {
  PatchEdits edits;
  const std::string long_old(5 << 20, 'o');  // longer than a chunk
  const std::string long_new(5 << 20, 'n');
  for (int64_t i = 0; i < 70000; ++i) {
    const std::string old_bytes(1 + i % 3, static_cast<char>(i));
    const std::string new_bytes(1 + i % 3, static_cast<char>(i + 1));
    if (i == 40000) edits.add(int64_t{1} << 40, long_old.data(), long_new.data(), long_old.size());
    edits.add(i * 4, old_bytes.data(), new_bytes.data(), old_bytes.size());
  }
  const char* first_old = edits.old_bytes(1);
  ASSERT_EQ(edits.count(), 70001);
  for (int64_t i = 0; i < 70000; ++i) {
    const int64_t number = i + 1 + (i >= 40000 ? 1 : 0);
    ASSERT_EQ(edits.offset(number), i * 4);
    ASSERT_EQ(edits.length(number), static_cast<size_t>(1 + i % 3));
    ASSERT_EQ(std::string(edits.old_bytes(number), edits.length(number)),
              std::string(1 + i % 3, static_cast<char>(i)));
    ASSERT_EQ(std::string(edits.new_bytes(number), edits.length(number)),
              std::string(1 + i % 3, static_cast<char>(i + 1)));
  }
  EXPECT_EQ(edits.offset(40001), int64_t{1} << 40);
  EXPECT_EQ(std::string(edits.old_bytes(40001), edits.length(40001)), long_old);
  EXPECT_EQ(std::string(edits.new_bytes(40001), edits.length(40001)), long_new);
  EXPECT_EQ(edits.old_bytes(1), first_old);
}

}  // namespace
}  // namespace kv
