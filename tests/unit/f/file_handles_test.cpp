// f.acc, f.pos, f.get, f.set and f.chk on temporary files: positions, sizes,
// exclusive use, the cut at close, and the argument rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/script_runner.h"
#include "tests/unit/f/fake_files.h"
#include "tests/unit/f/temp_folder.h"

namespace kv {
namespace {

using testing::FakeFiles;
using testing::run_script;
using testing::TempFolder;

// Fixture that gives each test a fresh temporary folder holding the entries made below; scripts
// run through it name their files as D followed by the entry name.
class FileHandles : public ::testing::Test {
 protected:
  // ten.bin holds the ten digit bytes, so a position on it can be checked against the digit found
  // there. empty.bin (zero bytes) and the folder sub serve the edge cases of positions, sizes and
  // opens.
  void SetUp() override {
    folder.write("ten.bin", "0123456789");
    folder.write("empty.bin", "");
    folder.make_folder("sub");
  }

  // Opens `name` (with `write`), runs `code`, which sets r, and returns r and
  // the position after it; the handle is closed at the end of the file.
  std::string on_handle(const std::string& name, const std::string& write,
                        const std::string& code) {
    // p is read before f.pos(h, -1) puts the handle at the end, and that move keeps the close from
    // cutting the file, so the file keeps the size the code under test gave it. `write` is pasted
    // in as the rest of the f.acc argument list, so it must be empty or start with a comma.
    // Example: on_handle("ten.bin", "", "r = f.pos(h)") gives "11, 11".
    return folder.run("local h = f.acc(D .. '" + name + "'" + write + ") " + code +
                      " local p = f.pos(h) f.pos(h, -1) f.acc(h) return r, p");
  }

  TempFolder folder;
};

// Positions are 1-based, and a handle may stand one past the last byte. From position 5 of
// ten.bin, a positive n goes to position n, and a negative n counts from the end (-1 is 11, -11 is
// 1). A third argument that truncates to a non-zero number makes the move relative, so 3 gives 8.
// Fractions truncate toward zero, so 0.9 and 0 leave the position alone, and a numeric string
// counts as its number. A target outside 1..11, or a number at or past the 32-bit limits, gives
// nil and leaves the handle at 5.
TEST_F(FileHandles, PositionMovesFollowTheirRules) {
  const struct {
    const char* call;  // from position 5 of a 10-byte file
    const char* result;
  } cases[] = {
      {"f.pos(h)", "5, 5"},
      {"f.pos(h, 1)", "1, 1"},
      {"f.pos(h, 11)", "11, 11"},
      {"f.pos(h, 12)", "nil, 5"},
      {"f.pos(h, -1)", "11, 11"},
      {"f.pos(h, -2)", "10, 10"},
      {"f.pos(h, -11)", "1, 1"},
      {"f.pos(h, -12)", "nil, 5"},
      {"f.pos(h, 3, 1)", "8, 8"},
      {"f.pos(h, -4, 1)", "1, 1"},
      {"f.pos(h, -5, 1)", "nil, 5"},
      {"f.pos(h, 6, 1)", "11, 11"},
      {"f.pos(h, 7, 1)", "nil, 5"},
      {"f.pos(h, 0.9)", "5, 5"},
      {"f.pos(h, 0, 1)", "5, 5"},
      {"f.pos(h, nil, 1)", "5, 5"},
      {"f.pos(h, 1.9)", "1, 1"},
      {"f.pos(h, -1.9)", "11, 11"},
      {"f.pos(h, 2, 0.5)", "2, 2"},
      {"f.pos(h, 2, '1')", "7, 7"},
      {"f.pos(h, '3', nil)", "3, 3"},
      {"f.pos(h, 2^31)", "nil, 5"},
      {"f.pos(h, -2^31)", "nil, 5"},
      {"f.pos(h, 2^31 - 1, 1)", "nil, 5"},
      {"f.pos(h, -2^31 + 1, 1)", "nil, 5"},
  };
  // Each case first puts the handle at 5, so the second number shows where a failed move leaves
  // it.
  for (const auto& c : cases)
    EXPECT_EQ(on_handle("ten.bin", "", std::string("f.pos(h, 5) r = ") + c.call), c.result)
        << c.call;
  // With no move, the handle stands where f.acc left it: one past the last byte.
  EXPECT_EQ(on_handle("ten.bin", "", "r = f.pos(h)"), "11, 11");  // opened at the end
}

// An empty file has only position 0. Moves of 1 or -1 land there, anything farther gives nil, and
// a read there gives an empty string. Once f.set adds two bytes, the handle stands at 3, one past
// them.
TEST_F(FileHandles, EveryPositionOfAnEmptyFileIsZero) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"f.pos(h)", "0, 0"},       {"f.pos(h, 1)", "0, 0"},    {"f.pos(h, -1)", "0, 0"},
      {"f.pos(h, 2)", "nil, 0"},  {"f.pos(h, -2)", "nil, 0"}, {"f.pos(h, 1, 1)", "nil, 0"},
      {"f.get(h, 5)", "\"\", 0"}, {"f.set(h, 'ab')", "2, 3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(on_handle("empty.bin", ", 1", std::string("r = ") + c.call), c.result) << c.call;
}

TEST_F(FileHandles, ReadsStopAtTheEndOfTheFile) {
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"f.pos(h, 7) r = f.get(h, 10)", "\"6789\", 11"},
      {"f.pos(h, 7) r = f.get(h, 2.9)", "\"67\", 9"},
      {"f.pos(h, 7) r = f.get(h, 0)", "\"\", 7"},
      {"f.pos(h, 7) r = f.get(h, -1)", "\"6789\", 11"},
      {"f.pos(h, 1) r = f.get(h, -2)", "\"0123456789\", 11"},
      {"r = f.get(h, 3)", "\"\", 11"},
      {"f.pos(h, 1) f.get(h, 4) r = f.get(h, 1)", "\"4\", 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(on_handle("ten.bin", "", c.code), c.result) << c.code;
}

// The second argument of f.acc gives write access when it truncates to a non-zero number, so 1,
// -1, 2.5 and '1' allow writes, while 0.5 and no argument do not. f.set overwrites from the
// position and extends past the end. On close, a write handle then ends the file at its position
// unless f.pos(h, -1) moved it to the end. Example: f.pos(h, 5) and writing 'ab' leave the
// position at 7, and the close keeps the six bytes before it, "0123ab".
TEST_F(FileHandles, WritesOverwriteOrExtendAndCloseCutsAtThePosition) {
  const struct {
    const char* write;
    const char* code;  // its handle is closed where it leaves the position
    const char* result;
    std::string file;
  } cases[] = {
      {", 1", "f.pos(h, 5) r = f.set(h, 'ab') f.pos(h, -1)", "2", "0123ab6789"},
      {", 1", "f.pos(h, 5) r = f.set(h, 'ab')", "2", "0123ab"},
      {", 1", "f.pos(h, 10) r = f.set(h, 'abc')", "3", "012345678abc"},
      {", 1", "r = f.set(h, 12.5)", "4", "012345678912.5"},
      {", 1", "f.pos(h, 5) r = f.set(h, '')", "0", "0123"},
      {", -1", "f.pos(h, 1) r = f.set(h, 'a\\0\\255') f.pos(h, -1)", "3",
       std::string("a\0\xff"
                   "3456789",
                   10)},
      {", 2.5", "f.pos(h, -2) r = f.set(h, 'Z')", "1", "012345678Z"},
      {", '1'", "f.pos(h, -1) r = f.set(h, 'Z')", "1", "0123456789Z"},
      // Without write access nothing is written and the close cuts nothing.
      {"", "f.pos(h, 5) r = f.set(h, 'ab')", "nil", "0123456789"},
      {", 0.5", "f.pos(h, 5) r = f.set(h, '')", "nil", "0123456789"},
      {"", "f.pos(h, 3) r = f.acc(h)", "1", "0123456789"},
  };
  for (const auto& c : cases) {
    // Each case starts again from the ten digits, since the previous case changed the file.
    folder.write("ten.bin", "0123456789");
    EXPECT_EQ(folder.run("local h = f.acc(D .. 'ten.bin'" + std::string(c.write) + ") local r " +
                         c.code + " f.acc(h) return r"),
              c.result)
        << c.code;
    // Where the expected contents hold a NUL byte, they are built with an explicit length of 10,
    // since a C string would end at that byte.
    EXPECT_EQ(folder.read("ten.bin"), c.file) << c.code;
  }
}

// The script builds all 256 byte values with strchar and writes them twice into the empty file. It
// then reads them back from position 1, asking for more than there is. Both the count and the
// comparison must come out right, and the disk must hold the same 512 bytes.
TEST_F(FileHandles, EveryByteValuePassesUnchanged) {
  EXPECT_EQ(folder.run("local s = '' for i = 0, 255 do s = s .. strchar(i) end "
                       "local h = f.acc(D .. 'empty.bin', 1) local n = f.set(h, s .. s) "
                       "f.pos(h, 1) local back = f.get(h, 600) f.acc(h) return n, back == s .. s"),
            "512, true");
  std::string all;
  // i & 0xFF runs through 0..255 twice, matching the bytes the script wrote.
  for (int i = 0; i < 512; ++i) all += static_cast<char>(i & 0xFF);
  EXPECT_EQ(folder.read("empty.bin"), all);
}

// While a handle is open, a second f.acc of the same file gives nil whatever access either asks
// for, even when the name differs only in case. The first handle keeps working, and after its
// close the file opens again.
TEST_F(FileHandles, OpensAreExclusive) {
  const struct {
    const char* first;
    const char* second;
  } cases[] = {
      {"", ""},
      {", 1", ""},
      {"", ", 1"},
      {", 1", ", 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folder.run("local h = f.acc(D .. 'ten.bin'" + std::string(c.first) +
                         ") local again = f.acc(D .. 'TEN.BIN'" + c.second +
                         ") local p = f.pos(h, 1) local x = f.get(h, 2) f.acc(h) "
                         "local g = f.acc(D .. 'ten.bin') f.acc(g) return again, p, x, g ~= nil"),
              "nil, 1, \"01\", true")
        << c.first << " then " << c.second;
  }
}

// f.acc gives nil for a missing file, a folder, a trailing backslash, wildcard characters, a name
// whose first character of D is replaced by Q, a NUL byte inside the name, and a read-only file
// asked for writing. In the C++ text, four backslashes become one backslash in the script's name.
TEST_F(FileHandles, OpenFailsForWhatIsNoOpenableFile) {
  folder.write("ro.bin", "r");
  folder.make_read_only("ro.bin");
  const struct {
    const char* open;
    const char* result;
  } cases[] = {
      {"f.acc(D .. 'missing.bin')", "nil"},
      {"f.acc(D .. 'sub')", "nil"},
      {"f.acc(D .. 'sub', 1)", "nil"},
      {"f.acc(D .. 'ten.bin\\\\')", "nil"},
      {"f.acc(D .. 't?n.bin')", "nil"},
      {"f.acc(D .. '*')", "nil"},
      {"f.acc('Q' .. strsub(D, 2) .. 'ten.bin')", "nil"},
      {"f.acc(D .. 'ten.bin\\0.x')", "nil"},
      {"f.acc(D .. 'ro.bin', 1)", "nil"},
      {"f.acc('12')", "nil"},  // a string is a name, even when it reads as a number
  };
  for (const auto& c : cases) EXPECT_EQ(folder.run(std::string("return ") + c.open), c.result);
  // A read-only file still opens for reading: from position 1 it gives its one byte, and the close
  // returns 1.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'ro.bin') f.pos(h, 1) return f.get(h, 5), f.acc(h)"),
            "\"r\", 1");
  // '' .. h turns the handle number into a string, which f.acc takes as a name, so it fails and
  // leaves the handle as it was: still at 11, closed once with 1, then nil on a second close.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'ten.bin') local r = f.acc('' .. h) "
                       "return r, f.pos(h), f.acc(h), f.acc(h)"),
            "nil, 11, 1, nil");
}

// Numbers that name no open handle, whether small, negative, fractional or past 2^31, give nil
// from every call rather than an error.
TEST_F(FileHandles, NumbersThatAreNoOpenHandleFail) {
  for (const char* handle : {"0", "1", "2", "-1", "3.9", "4", "12345", "2^31"}) {
    const std::string h = handle;
    EXPECT_EQ(
        run_script("return f.pos(" + h + "), f.pos(" + h + ", 1), f.get(" + h + ", 1), f.get(" + h +
                   ", 0), f.set(" + h + ", 'x'), f.set(" + h + ", ''), f.acc(" + h + ")"),
        "nil, nil, nil, nil, nil, nil, nil")
        << handle;
  }
  // Closing a handle retires its number: it never stands for a later file.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'ten.bin') f.acc(h) local g = f.acc(D .. 'ten.bin') "
                       "local r = f.pos(h) f.acc(g) return g ~= h, r"),
            "true, nil");
}

// f.chk gives the byte size of a named entry. Names match regardless of case, a folder counts as
// 0, and a ".." between backslashes is followed. A missing name, a wildcard, a trailing backslash
// or a NUL byte gives nil.
TEST_F(FileHandles, SizeOfANamedFile) {
  // The mixed-case name checks that the lower-case lookup in the table still finds it.
  folder.write("sub/Nested.Bin", "abc");
  const struct {
    const char* name;
    const char* size;
  } cases[] = {
      {"ten.bin", "10"},       {"TEN.BIN", "10"},
      {"empty.bin", "0"},      {"sub", "0"},
      {"sub/nested.bin", "3"}, {"missing", "nil"},
      {"t*.bin", "nil"},       {"ten.bin\\\\", "nil"},
      {"ten.bin\\0", "nil"},   {"sub\\\\..\\\\ten.bin", "10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(folder.run(std::string("return f.chk(D .. '") + c.name + "')"), c.size) << c.name;
  // A file held open is still examined.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'ten.bin') local s = f.chk(D .. 'ten.bin') f.acc(h) "
                       "return s"),
            "10");
}

// At exactly 2^31 bytes, positions are exact: 2^31 reaches the last byte, which is overwritten in
// place. At 2^31 - 1 bytes, the 32-bit rules hold. A write that would make the file 2^31 bytes
// gives nil, one that overwrites the last byte succeeds, and f.pos(h, 2^31) is read as -2^31,
// giving offset 2147483647 - 2147483648 + 1 = 0, which is position 1.
TEST_F(FileHandles, TwoGiBDividesThe32BitRulesFromExactOnes) {
  folder.write("big.bin", "");
  folder.write("edge.bin", "");
  // ASSERT stops the test if a size cannot be set, since every later check depends on it.
  ASSERT_EQ(::truncate(folder.path("big.bin").c_str(), 2147483648), 0);
  ASSERT_EQ(::truncate(folder.path("edge.bin").c_str(), 2147483647), 0);
  // 2 GiB is served exactly: the last byte is reached and written in place.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'big.bin', 1) "
                       "return f.chk(D .. 'big.bin'), f.pos(h), f.pos(h, 2^31), f.set(h, 'x'), "
                       "f.pos(h, -2), f.get(h, 5), f.pos(h, -1), f.acc(h)"),
            "2147483648, 2147483649, 2147483648, 1, 2147483648, \"x\", 2147483649, 1");
  // The size is unchanged, because the write went to a byte that was already there.
  EXPECT_EQ(std::filesystem::file_size(folder.path("big.bin")), 2147483648u);
  // One byte less keeps the 32-bit rules: a write that would take the file to
  // 2 GiB is refused, and 2^31 becomes -2^31, the first byte from the end.
  EXPECT_EQ(folder.run("local h = f.acc(D .. 'edge.bin', 1) "
                       "return f.chk(D .. 'edge.bin'), f.pos(h), f.set(h, 'x'), f.pos(h, -2), "
                       "f.set(h, 'xy'), f.set(h, 'x'), f.pos(h, 2^31), f.pos(h, -1), f.acc(h)"),
            "2147483647, 2147483648, nil, 2147483647, nil, 1, 1, 2147483648, 1");
  EXPECT_EQ(std::filesystem::file_size(folder.path("edge.bin")), 2147483647u);
}

// The file "abcdefgh" opens at position 9. A write that cannot finish gives nil and leaves the
// position, and whatever it added past the end is cut back to 8 bytes. Overwriting needs no space.
// When data runs past the end, that part goes first: 'XYZW' from position 7 first writes the two
// bytes 'ZW' past offset 8, then 'XY' in place.
TEST(HandleFailures, AFailedWriteLeavesTheSizeAndThePosition) {
  const struct {
    size_t space;      // bytes the disk can still add
    bool short_write;  // the disk gives a short count instead of a failure
    const char* move;  // from the end of "abcdefgh"
    const char* data;
    const char* result;  // of f.set, and the position after it
    const char* calls;   // with the close after f.pos(h, -1)
    const char* bytes;
  } cases[] = {
      {3, false, "", "strrep('z', 10)", "nil, 9", "write 3, cut 8, flush, close", "abcdefgh"},
      {3, true, "", "strrep('z', 10)", "nil, 9", "write 3, cut 8, flush, close", "abcdefgh"},
      {0, false, "f.pos(h, 3)", "'XY'", "2, 5", "write 2, flush, close", "abXYefgh"},
      // Running past the end, the part past the end goes first.
      {1, false, "f.pos(h, 7)", "'XYZW'", "nil, 7", "write 1, cut 8, flush, close", "abcdefgh"},
      {1, true, "f.pos(h, 7)", "'XYZW'", "nil, 7", "write 1, cut 8, flush, close", "abcdefgh"},
      {2, false, "f.pos(h, 7)", "'XYZW'", "4, 11", "write 2, write 2, flush, close",
       "abcdefXYZW"},
      {0, false, "", "''", "0, 9", "close", "abcdefgh"},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\f.bin", {kAttributeArchive, "", "abcdefgh"});
    // space caps how many bytes the disk may add; short_writes_succeed makes it report a short
    // count instead of a failure, and both must give the same result.
    disk.space = c.space;
    disk.short_writes_succeed = c.short_write;
    // The position is read before f.pos(h, -1), which keeps the close from cutting, so any cut in
    // the call list comes from the failed write.
    EXPECT_EQ(run_script(std::string("local h = f.acc('C:\\\\f.bin', 1) ") + c.move +
                         " local r = f.set(h, " + c.data + ") local p = f.pos(h) f.pos(h, -1) "
                         "return r, p, f.acc(h)"),
              std::string(c.result) + ", 1")
        << c.move << " " << c.data;
    // call_list names each disk call in order; "cut N" leaves the file N bytes long.
    EXPECT_EQ(disk.call_list(), c.calls) << c.move << " " << c.data;
    EXPECT_EQ(disk.entries["C:\\f.bin"].bytes, c.bytes) << c.move << " " << c.data;
  }
}

// A close with no write access, or with the position at the size, calls only close. A cut or a
// write is followed by a flush. A handle last moved by f.pos(h, -1) keeps bytes that others
// appended, and f.pos(h) alone does not change that. Moving it to 9 afterwards makes the close cut
// the 11 bytes back to 8.
TEST(HandleFailures, TheCloseCutsOnlyAChangeOfSizeAndFlushesWhatChanged) {
  const struct {
    const char* write;  // the second argument of f.acc
    const char* code;   // from the end of "abcdefgh"
    bool appended;      // another program then appends "+++"
    const char* calls;
    const char* bytes;
  } cases[] = {
      {"", "f.pos(h, 3)", false, "close", "abcdefgh"},
      {", 1", "", false, "close", "abcdefgh"},
      {", 1", "f.pos(h, 3) f.get(h, 2) f.pos(h, -1)", false, "close", "abcdefgh"},
      {", 1", "f.pos(h, 3) f.get(h, 6)", false, "close", "abcdefgh"},
      {", 1", "f.pos(h, 3) f.set(h, '')", false, "cut 2, flush, close", "ab"},
      {", 1", "f.pos(h, 3) f.set(h, 'XY') f.pos(h, -1)", false, "write 2, flush, close",
       "abXYefgh"},
      {", 1", "f.pos(h, 3) f.set(h, 'XY')", false, "write 2, cut 4, flush, close", "abXY"},
      {", 1", "f.set(h, 'Z')", false, "write 1, flush, close", "abcdefghZ"},
      // After f.pos(h, -1) what others append is kept; after another move it is cut.
      {", 1", "f.pos(h, 1) f.pos(h, -1)", true, "close", "abcdefgh+++"},
      {", 1", "f.pos(h, 3) f.set(h, 'XY') f.pos(h, -1)", true, "write 2, flush, close",
       "abXYefgh+++"},
      {", 1", "f.pos(h, -1) f.pos(h, 9)", true, "cut 8, flush, close", "abcdefgh"},
      {", 1", "f.pos(h, -1) f.pos(h)", true, "close", "abcdefgh+++"},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\f.bin", {kAttributeArchive, "", "abcdefgh"});
    // The handle number comes back as text, and the handle stays open between run_script calls, so
    // the second script can close it after the append.
    const std::string h = run_script(std::string("local h = f.acc('C:\\\\f.bin'") + c.write +
                                     ") " + c.code + " return h");
    if (c.appended) disk.entries["C:\\f.bin"].bytes += "+++";
    EXPECT_EQ(run_script("return f.acc(" + h + ")"), "1") << c.code;
    EXPECT_EQ(disk.call_list(), c.calls) << c.code;
    EXPECT_EQ(disk.entries["C:\\f.bin"].bytes, c.bytes) << c.code;
  }
}

// A failed flush or close makes f.acc give nil, but the handle is gone either way. A flush follows
// only a write or a cut, so without one a failing flush does not matter. Position 1 on a write
// handle cuts to 0 bytes.
TEST(HandleFailures, TheCloseGivesNilWhenTheFlushOrTheCloseFails) {
  const struct {
    bool fail_flush;
    bool fail_close;
    const char* code;
    const char* result;
    const char* calls;
  } cases[] = {
      {true, false, "f.pos(h, 1) f.set(h, 'X') f.pos(h, -1)", "nil", "write 1, flush, close"},
      {true, false, "f.pos(h, 1)", "nil", "cut 0, flush, close"},
      {true, false, "f.pos(h, 1) f.pos(h, -1)", "1", "close"},  // nothing to flush
      {false, true, "f.pos(h, 1) f.set(h, 'X') f.pos(h, -1)", "nil", "write 1, flush, close"},
      {false, true, "", "nil", "close"},
  };
  for (const auto& c : cases) {
    FakeFiles disk;
    disk.add("C:\\f.bin", {kAttributeArchive, "", "abcdefgh"});
    disk.fail_flush = c.fail_flush;
    disk.fail_close = c.fail_close;
    // The handle is closed all the same: a second close finds nothing.
    EXPECT_EQ(run_script(std::string("local h = f.acc('C:\\\\f.bin', 1) ") + c.code +
                         " return f.acc(h), f.acc(h)"),
              std::string(c.result) + ", nil")
        << c.code;
    EXPECT_EQ(disk.call_list(), std::string(c.calls) + ", close") << c.code;
  }
}

// Wrong argument types raise these errors, unlike wrong values, which give nil. An explicit nil as
// the second argument of f.acc counts as given and is refused.
TEST(FileHandleArguments, WrongTypesRaiseErrors) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"f.acc()", "bad argument #1 to `acc' (path string or file handle expected)"},
      {"f.acc(nil)", "bad argument #1 to `acc' (path string or file handle expected)"},
      {"f.acc({})", "bad argument #1 to `acc' (path string or file handle expected)"},
      {"f.acc(f.acc)", "bad argument #1 to `acc' (path string or file handle expected)"},
      {"f.acc('C:\\\\x', nil)", "bad argument #2 to `acc' (number expected, got nil)"},
      {"f.acc({}, 'x')", "bad argument #2 to `acc' (number expected, got string)"},
      {"f.acc(4, {})", "bad argument #2 to `acc' (number expected, got table)"},
      {"f.pos()", "bad argument #1 to `pos' (number expected, got no value)"},
      {"f.pos(nil)", "bad argument #1 to `pos' (number expected, got nil)"},
      {"f.pos(4, 'x')", "bad argument #2 to `pos' (number expected, got string)"},
      {"f.pos(4, 1, {})", "bad argument #3 to `pos' (number expected, got table)"},
      {"f.get(4)", "bad argument #2 to `get' (number expected, got no value)"},
      {"f.get(nil, 1)", "bad argument #1 to `get' (number expected, got nil)"},
      {"f.set(4)", "bad argument #2 to `set' (string expected, got no value)"},
      {"f.set(4, {})", "bad argument #2 to `set' (string expected, got table)"},
      {"f.set('x', 'y')", "bad argument #1 to `set' (number expected, got string)"},
      {"f.chk()", "bad argument #1 to `chk' (string expected, got no value)"},
      {"f.chk({})", "bad argument #1 to `chk' (string expected, got table)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.call), std::string("error: ") + c.error);
}

// Random sequences of moves, reads and writes on one handle agree with the
// same operations on an in-memory byte array, and the size on disk changes
// only when a write runs past the end.
class HandleModel {
 public:
  // offset_ is 0-based and starts at the size, as f.acc opens a handle at the end. position() adds
  // 1, except that an empty array has only position 0.
  explicit HandleModel(std::string bytes) : bytes_(std::move(bytes)), offset_(bytes_.size()) {}

  std::string position() const { return std::to_string(bytes_.empty() ? 0 : offset_ + 1); }
  std::string move(int64_t n, bool relative) {
    const auto size = static_cast<int64_t>(bytes_.size());
    // Mirrors f.pos within the 32-bit range. A relative move adds n, a positive absolute n goes to
    // offset n - 1, and a negative one goes to size + n + 1. On 10 bytes, -1 gives offset 10
    // (position 11) and -11 gives offset 0. An absolute 0 would give nil here, while f.pos leaves
    // the position there.
    int64_t target = relative ? static_cast<int64_t>(offset_) + n : n > 0 ? n - 1 : size + n + 1;
    // Offsets 0 through size are valid; any other target gives nil and keeps the offset.
    if (target < 0 || target > size) return "nil";
    offset_ = static_cast<size_t>(target);
    return position();
  }
  // A negative count reads to the end. The bytes come back as quoted upper-case hex, the form the
  // script's gsub produces and run_script shows for a string.
  std::string read(int64_t count) {
    const size_t wanted = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
    const std::string got = bytes_.substr(offset_, std::min(wanted, bytes_.size() - offset_));
    offset_ += got.size();
    return "\"" + hex(got) + "\"";
  }
  std::string write(const std::string& data) {
    // The array grows first when the data runs past the end, then is overwritten in place. The
    // file on disk must reach the same size.
    if (offset_ + data.size() > bytes_.size()) bytes_.resize(offset_ + data.size());
    bytes_.replace(offset_, data.size(), data);
    offset_ += data.size();
    return std::to_string(data.size());
  }
  const std::string& bytes() const { return bytes_; }

  // Two upper-case hex digits per byte, matching format('%02X').
  static std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
    return text;
  }

 private:
  std::string bytes_;
  size_t offset_;
};

// Three fixed seeds keep runs repeatable. One handle stays open across 300 scripts, and after each
// one both the result and the size on disk must match the model.
TEST(FileHandleModel, RandomOperationsAgreeWithAByteArray) {
  for (unsigned seed : {1u, 2u, 3u}) {
    TempFolder folder;
    std::mt19937 random(seed);
    auto pick = [&](int64_t low, int64_t high) {
      return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    std::string start;
    // The start holds 0 to 12 random bytes, so an empty file is among the starts.
    for (int64_t i = pick(0, 12); i > 0; --i) start += static_cast<char>(pick(0, 255));
    folder.write("model.bin", start);
    HandleModel model(start);
    // The 1 gives write access; the handle number, as text, is pasted into every later script.
    const std::string h = folder.run("return f.acc(D .. 'model.bin', 1)");
    ASSERT_NE(h, "nil");
    for (int step = 0; step < 300; ++step) {
      const auto size = static_cast<int64_t>(model.bytes().size());
      std::string code;
      std::string expected;
      switch (pick(0, 4)) {
        case 0:
          code = "return f.pos(" + h + ")";
          expected = model.position();
          break;
        case 1:
        case 2: {
          // The range reaches 3 past the size on each side, so some moves fall out of range and
          // must give nil.
          int64_t n = pick(-size - 3, size + 3);
          // Zero is skipped because the model does not cover an absolute 0.
          if (n == 0) n = 1;
          const bool relative = pick(0, 1) == 1;
          code = "return f.pos(" + h + ", " + std::to_string(n) + (relative ? ", 1)" : ")");
          expected = model.move(n, relative);
          break;
        }
        case 3: {
          // -1 reads to the end; counts up to 6 often run past it.
          const int64_t count = pick(-1, 6);
          // `s and` keeps a nil result nil, and the parentheses keep only gsub's first result.
          code = "local s = f.get(" + h + ", " + std::to_string(count) +
                 ") return s and (gsub(s, '.', function(c) return format('%02X', strbyte(c)) end))";
          expected = model.read(count);
          break;
        }
        default: {
          std::string data;
          code = "return f.set(" + h + ", '";
          for (int64_t i = pick(0, 5); i > 0; --i) {
            data += static_cast<char>(pick(0, 255));
            // Each byte goes into the script string as a backslash and its decimal value. The next
            // character is another backslash or the closing quote, so no digit of a following byte
            // joins the escape.
            code += "\\" + std::to_string(static_cast<unsigned char>(data.back()));
          }
          code += "')";
          expected = model.write(data);
        }
      }
      ASSERT_EQ(run_script(code), expected) << "seed " << seed << ", step " << step << ": " << code;
      // The size is read with the handle still open, so a write past the end must reach the disk
      // at once.
      ASSERT_EQ(std::filesystem::file_size(folder.path("model.bin")), model.bytes().size())
          << "seed " << seed << ", step " << step << ": " << code;
    }
    // Moving to the end first keeps the close from cutting, so the file must equal the model's
    // bytes.
    EXPECT_EQ(run_script("f.pos(" + h + ", -1) return f.acc(" + h + ")"), "1");
    // Compared as hex, so a mismatch prints readably.
    EXPECT_EQ(HandleModel::hex(folder.read("model.bin")), HandleModel::hex(model.bytes()));
  }
}

}  // namespace
}  // namespace kv
