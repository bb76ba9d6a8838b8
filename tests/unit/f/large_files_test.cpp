// f.chk, f.acc, f.pos, f.get and f.set on files of 2 GiB and more, held
// sparsely in memory: exact sizes and positions, bytes around the 32-bit
// boundaries, and the cut and undo of the close and of a failed write there.
#include <gtest/gtest.h>

#include <string>

#include "support/script_runner.h"
#include "tests/unit/f/fake_files.h"

namespace kv {
namespace {

using testing::FakeFiles;
using testing::run_script;

constexpr uint64_t kFiveGiB = uint64_t{5} << 30;  // 5368709120

// Opens C:\big.bin with write access, runs `code`, which sets r, and gives
// r and the position after it; the handle is closed at the end of the file.
std::string on_big_file(const std::string& code) {
  return run_script("local h = f.acc('C:\\\\big.bin', 1) local r " + code +
                    " local p = f.pos(h) f.pos(h, -1) f.acc(h) return r, p");
}

TEST(LargeFiles, SizesAndTheEndAreExact) {
  for (const uint64_t size :
       {uint64_t{2147483647}, uint64_t{2147483648}, uint64_t{4294967295}, uint64_t{4294967296},
        uint64_t{4294967297}, kFiveGiB, (uint64_t{1} << 62) + 1}) {
    FakeFiles disk;
    disk.add("C:\\big.bin", FakeFiles::sparse_file(size));
    EXPECT_EQ(run_script("return f.chk('C:\\\\big.bin')"), std::to_string(size));
    EXPECT_EQ(on_big_file("r = f.pos(h)"),
              std::to_string(size + 1) + ", " + std::to_string(size + 1));
  }
}

TEST(LargeFiles, PositionMovesAreExact) {
  const struct {
    const char* call;  // from position 2^32 + 1 of a 5 GiB file
    const char* result;
  } cases[] = {
      {"f.pos(h)", "4294967297, 4294967297"},
      {"f.pos(h, 1)", "1, 1"},
      {"f.pos(h, 2^31)", "2147483648, 2147483648"},
      {"f.pos(h, 4294967296.9)", "4294967296, 4294967296"},
      {"f.pos(h, '4294967298')", "4294967298, 4294967298"},
      {"f.pos(h, 5368709121)", "5368709121, 5368709121"},
      {"f.pos(h, 5368709122)", "nil, 4294967297"},
      {"f.pos(h, -1)", "5368709121, 5368709121"},
      {"f.pos(h, -2)", "5368709120, 5368709120"},
      {"f.pos(h, -2^31 - 1)", "3221225473, 3221225473"},
      {"f.pos(h, -5368709121)", "1, 1"},
      {"f.pos(h, -5368709122)", "nil, 4294967297"},
      {"f.pos(h, -2^32, 1)", "1, 1"},
      {"f.pos(h, -2^32 - 1, 1)", "nil, 4294967297"},
      {"f.pos(h, 2^30, 1)", "5368709121, 5368709121"},
      {"f.pos(h, 2^30 + 1, 1)", "nil, 4294967297"},
      {"f.pos(h, -1.9, 1)", "4294967296, 4294967296"},
      {"f.pos(h, 0.9)", "4294967297, 4294967297"},
      {"f.pos(h, 0, 1)", "4294967297, 4294967297"},
      // Numbers at and past the ends of the 64-bit range are refused.
      {"f.pos(h, 2^63)", "nil, 4294967297"},
      {"f.pos(h, -2^64)", "nil, 4294967297"},
      {"f.pos(h, 9223372036854775807)", "nil, 4294967297"},
      {"f.pos(h, -9223372036854775807 - 1)", "nil, 4294967297"},
      {"f.pos(h, 9223372036854775807, 1)", "nil, 4294967297"},
      {"f.pos(h, -9223372036854775807 - 1, 1)", "nil, 4294967297"},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\big.bin", FakeFiles::sparse_file(kFiveGiB));
    EXPECT_EQ(on_big_file(std::string("f.pos(h, 4294967297) r = ") + c.call), c.result) << c.call;
  }
}

TEST(LargeFiles, TheSizeAtTheCallPicksTheRules) {
  const struct {
    uint64_t size;
    const char* call;
    const char* result;
  } cases[] = {
      // Under 2 GiB a number outside the 32-bit range becomes -2^31, which on
      // a file of 2^31 - 1 bytes is the first byte counted from the end.
      {2147483647, "f.pos(h, 2^31)", "1, 1"},
      {2147483647, "f.pos(h, 2^32 + 2)", "1, 1"},
      {2147483647, "f.pos(h, -2^31 - 1)", "1, 1"},
      {2147483648, "f.pos(h, 2^31)", "2147483648, 2147483648"},
      {2147483648, "f.pos(h, 2^32 + 2)", "nil, 2147483649"},
      {2147483648, "f.pos(h, -2^31)", "2, 2"},
      {2147483648, "f.pos(h, -2^31 - 1)", "1, 1"},
      // A write that takes a file to 2 GiB is refused; past it, files grow.
      {2147483647, "f.set(h, 'x')", "nil, 2147483648"},
      {2147483648, "f.set(h, 'x')", "1, 2147483650"},
      {4294967295, "f.set(h, 'xy')", "2, 4294967298"},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\big.bin", FakeFiles::sparse_file(c.size));
    EXPECT_EQ(on_big_file(std::string("r = ") + c.call), c.result) << c.size << " " << c.call;
  }
}

TEST(LargeFiles, PositionsBeyondDoublePrecisionStayExact) {
  FakeFiles disk;
  disk.add("C:\\big.bin", FakeFiles::sparse_file((uint64_t{1} << 62) + 2));
  EXPECT_EQ(run_script("local h = f.acc('C:\\\\big.bin') local r = {f.pos(h), f.pos(h, -2), "
                       "f.pos(h, 4611686018427387903), f.pos(h, 3, 1), f.pos(h, -1, 1)} f.acc(h) "
                       "return r[1], r[2], r[3], r[4], r[5]"),
            "4611686018427387907, 4611686018427387906, 4611686018427387903, "
            "4611686018427387906, 4611686018427387905");
}

TEST(LargeFiles, ReadsAndWritesReachEveryByte) {
  for (const uint64_t offset : {uint64_t{2147483647}, uint64_t{2147483648}, uint64_t{4294967295},
                                uint64_t{4294967296}, uint64_t{4294967297}, kFiveGiB - 2}) {
    FakeFiles disk;
    disk.add("C:\\big.bin", FakeFiles::sparse_file(kFiveGiB));
    disk.entries["C:\\big.bin"].sparse[offset - 1] = 'z';
    const std::string at = std::to_string(offset + 1);
    EXPECT_EQ(run_script("local h = f.acc('C:\\\\big.bin', 1) f.pos(h, " + at +
                         ") local n = f.set(h, 'AB') local p = f.pos(h) f.pos(h, " + at +
                         " - 1) local s = f.get(h, 4) f.pos(h, -1) return n, p, s, f.acc(h)"),
              "2, " + std::to_string(offset + 3) + ", " +
                  (offset + 2 == kFiveGiB ? "\"zAB\"" : "\"zAB\\0\"") + ", 1")
        << offset;
    const auto& bytes = disk.entries["C:\\big.bin"].sparse;
    EXPECT_EQ(bytes.at(offset), 'A') << offset;
    EXPECT_EQ(bytes.at(offset + 1), 'B') << offset;
    EXPECT_EQ(bytes.size(), 3u) << offset;
    EXPECT_EQ(disk.entries["C:\\big.bin"].sparse_size, kFiveGiB) << offset;
    EXPECT_EQ(disk.call_list(), "write 2, flush, close") << offset;
  }
}

TEST(LargeFiles, WritesPastTheEndAndTheCloseWorkInExactSizes) {
  const struct {
    size_t space;      // bytes the disk can still add
    const char* code;  // on a file of 2^32 + 5 bytes, opened at its end
    const char* result;
    const char* calls;
    uint64_t size;
  } cases[] = {
      // The part past the end goes first; a failed one is cut off again.
      {SIZE_MAX, "f.pos(h, -2) r = f.set(h, 'XYZ') f.pos(h, -1)", "3, 4294967304",
       "write 2, write 1, flush, close", 4294967303},
      {1, "f.pos(h, -2) r = f.set(h, 'XYZ') f.pos(h, -1)", "nil, 4294967302",
       "write 1, cut 4294967301, flush, close", 4294967301},
      // The close cuts where the position stands, also where its low 32 bits
      // are those of the size.
      {SIZE_MAX, "r = f.pos(h, 6)", "6, 6", "cut 5, flush, close", 5},
      {SIZE_MAX, "r = f.pos(h, 4294967297)", "4294967297, 4294967297",
       "cut 4294967296, flush, close", 4294967296},
      {SIZE_MAX, "r = f.pos(h, 6) f.pos(h, -1)", "6, 4294967302", "close", 4294967301},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\big.bin", FakeFiles::sparse_file(4294967301));
    disk.space = c.space;
    EXPECT_EQ(run_script(std::string("local h = f.acc('C:\\\\big.bin', 1) local r ") + c.code +
                         " local p = f.pos(h) return r, p, f.acc(h)"),
              std::string(c.result) + ", 1")
        << c.code;
    EXPECT_EQ(disk.call_list(), c.calls) << c.code;
    EXPECT_EQ(disk.entries["C:\\big.bin"].sparse_size, c.size) << c.code;
  }
}

TEST(LargeFiles, WholeFileStringsStayUnder2GiB) {
  FakeFiles disk;
  disk.add("C:\\big.bin", FakeFiles::sparse_file(2147483648));
  EXPECT_EQ(run_script("return f.load('C:\\\\big.bin')"), "nil");
  EXPECT_EQ(disk.open_path, "");  // refused before it is opened
}

}  // namespace
}  // namespace kv
