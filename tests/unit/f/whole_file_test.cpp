// f.load, f.save, f.ren and f.del on temporary files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/f/overwrite.h"
#include "support/script_runner.h"
#include "tests/unit/f/fake_files.h"
#include "tests/unit/f/temp_folder.h"

namespace kv {
namespace {

using testing::FakeFiles;
using testing::run_script;
using testing::TempFolder;

// Each test gets its own TempFolder, filled by SetUp before the test body runs and removed with
// everything in it when the fixture is destroyed.
class WholeFile : public ::testing::Test {
 protected:
  // five.bin gives five known bytes, empty.bin the zero-length case, and sub a folder where cases
  // name a folder in place of a file.
  void SetUp() override {
    folder.write("five.bin", "hello");
    folder.write("empty.bin", "");
    folder.write("sub/inner.txt", "inner");
  }
  // Scripts see the folder as D, a Windows path ending in a backslash, so D .. 'name' forms a full
  // path.
  std::string run(const std::string& code) { return folder.run(code); }

  TempFolder folder;
};

TEST_F(WholeFile, LoadGivesTheExactBytes) {
  std::string all;
  // All 256 byte values, zero included, so any byte the loader handled specially would show as a
  // mismatch.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  folder.write("all.bin", all);
  // The comparison runs inside Lua so the result is a plain boolean rather than a quoted string
  // full of escapes.
  EXPECT_EQ(run("local s = '' for i = 0, 255 do s = s .. strchar(i) end "
                "return f.load(D .. 'all.bin') == s"),
            "true");
  // Sizes around the read pieces come back whole.
  for (int size : {511, 512, 1000, 65536, 65537, 200000}) {
    // The file is stored in lower case but loaded as 'SIZED.BIN', so these cases also show that
    // names are matched regardless of letter case.
    folder.write("sized.bin", std::string(static_cast<size_t>(size), 'q'));
    EXPECT_EQ(
        run("local s = f.load(D .. 'SIZED.BIN') return strlen(s), s == strrep('q', strlen(s))"),
        std::to_string(size) + ", true");
  }
  // A missing name, a folder, a wildcard and a name with an embedded zero byte all give nil, while
  // ".." is resolved and still reaches five.bin.
  const struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"empty.bin", "\"\""},
      {"five.bin", "\"hello\""},
      {"missing.bin", "nil"},
      {"sub", "nil"},
      {"f*.bin", "nil"},
      {"five.bin\\0x", "nil"},
      {"sub/../five.bin", "\"hello\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(std::string("return f.load(D .. '") + c.name + "')"), c.result) << c.name;
}

TEST_F(WholeFile, FilesInUseAreNeitherLoadedNorSaved) {
  // The handle opened with mode 1 keeps five.bin in use, and every whole-file call on it returns
  // nil; the handle still reads the original five bytes before f.acc(h) closes it.
  EXPECT_EQ(run("local h = f.acc(D .. 'five.bin', 1) "
                "local r = {f.load(D .. 'five.bin'), f.save(D .. 'five.bin', 'x'), "
                "f.save(D .. 'FIVE.BIN', ''), f.del(D .. 'five.bin'), f.del(D .. 'five.bin', 1), "
                "f.ren(D .. 'five.bin', D .. 'moved.bin')} "
                "f.pos(h, 1) local x = f.get(h, 5) f.acc(h) "
                "return r[1], r[2], r[3], r[4], r[5], r[6], x"),
            "nil, nil, nil, nil, nil, nil, \"hello\"");
  // The disk is checked too: the contents are unchanged and the rename made no new entry.
  EXPECT_EQ(folder.read("five.bin"), "hello");
  EXPECT_FALSE(folder.exists("moved.bin"));
}

TEST_F(WholeFile, SaveCreatesOrReplacesTheWholeFile) {
  // A read-only file keeps its bytes, and the save returns nil.
  folder.write("ro.bin", "keep");
  folder.make_read_only("ro.bin");
  const struct {
    const char* call;
    const char* result;
    const char* name;  // the file then holds `bytes`; an empty name: no file checked
    const char* bytes;
  } cases[] = {
      {"f.save(D .. 'new.bin', 'abc')", "3", "new.bin", "abc"},
      {"f.save(D .. 'blank.bin', '')", "0", "blank.bin", ""},
      {"f.save(D .. 'five.bin', 'hi')", "2", "five.bin", "hi"},
      {"f.save(D .. 'FIVE.BIN', 'up')", "2", "five.bin", "up"},
      {"f.save(D .. 'num.bin', 12.5)", "4", "num.bin", "12.5"},
      {"f.save(D .. 'SUB\\\\new.txt', 'n')", "1", "sub/new.txt", "n"},
      {"f.save(D .. 'ro.bin', 'x')", "nil", "ro.bin", "keep"},
      {"f.save(D .. 'no\\\\such.bin', 'x')", "nil", "", ""},
      {"f.save(D .. 'sub', 'x')", "nil", "", ""},
      {"f.save(D .. 'n?w.bin', 'x')", "nil", "", ""},
  };
  for (const auto& c : cases) {
    // Several cases write to five.bin, so it is reset to "hello" before each one.
    folder.write("five.bin", "hello");
    EXPECT_EQ(run(std::string("return ") + c.call), c.result) << c.call;
    if (*c.name != 0) {
      EXPECT_EQ(folder.read(c.name), c.bytes) << c.call;
    }
  }
  // Saving to FIVE.BIN rewrote five.bin rather than adding a second entry, and the failed save
  // into a missing folder did not create that folder.
  EXPECT_FALSE(folder.exists("FIVE.BIN"));
  EXPECT_FALSE(folder.exists("no"));
}

TEST_F(WholeFile, RenameNeverReplacesATarget) {
  const struct {
    const char* from;
    const char* to;
    const char* result;
    const char* now_there;  // an entry present afterwards
    const char* now_gone;   // one absent afterwards
  } cases[] = {
      {"five.bin", "moved.bin", "1", "moved.bin", "five.bin"},
      {"FIVE.BIN", "sub/five.bin", "1", "sub/five.bin", "five.bin"},
      {"five.bin", "FIVE.TXT", "1", "FIVE.TXT", "five.bin"},
      {"five.bin", "Five.Bin", "1", "Five.Bin", "five.bin"},  // letter case only
      {"five.bin", "empty.bin", "nil", "five.bin", "moved.bin"},
      {"five.bin", "EMPTY.BIN", "nil", "five.bin", "EMPTY.BIN"},
      {"five.bin", "five.bin", "nil", "five.bin", "moved.bin"},
      {"sub", "folder", "1", "folder/inner.txt", "sub"},
      {"missing.bin", "moved.bin", "nil", "five.bin", "moved.bin"},
      {"five.bin", "no/such/moved.bin", "nil", "five.bin", "no"},
      {"f*.bin", "moved.bin", "nil", "five.bin", "moved.bin"},
      {"five.bin", "m?ved.bin", "nil", "five.bin", "m?ved.bin"},
  };
  for (const auto& c : cases) {
    // A successful rename changes the layout, so each case builds a fresh folder that is removed
    // at the end of the iteration.
    TempFolder fresh;
    fresh.write("five.bin", "hello");
    fresh.write("empty.bin", "");
    fresh.write("sub/inner.txt", "inner");
    EXPECT_EQ(fresh.run(std::string("return f.ren(D .. '") + c.from + "', D .. '" + c.to + "')"),
              c.result)
        << c.from << " to " << c.to;
    EXPECT_TRUE(fresh.exists(c.now_there)) << c.from << " to " << c.to;
    EXPECT_FALSE(fresh.exists(c.now_gone)) << c.from << " to " << c.to;
    // empty.bin still being empty shows that no failed rename onto it replaced its contents.
    EXPECT_EQ(fresh.read("empty.bin"), "");
  }
}

// As the cases show, 1, 1.7 and the string '1' ask for overwriting, while nil, 0, 0.5, 2 and -1
// only remove the name.
TEST_F(WholeFile, DeleteOverwritesOnlyWhenAskedWithOne) {
  const struct {
    const char* how;
    bool overwrites;
  } cases[] = {
      {"", false},     {", nil", false}, {", 0", false},  {", 2", false},  {", 0.5", false},
      {", -1", false}, {", 1", true},    {", 1.7", true}, {", '1'", true},
  };
  for (const auto& c : cases) {
    // A second name for the file shows what was written before the removal.
    folder.write("five.bin", "hello");
    std::filesystem::remove(folder.path("seen.bin"));
    // seen.bin is a hard link to five.bin's data, so it still shows what was written there after
    // five.bin is removed; the old link is removed first because link fails if the target already
    // exists.
    ASSERT_EQ(::link(folder.path("five.bin").c_str(), folder.path("seen.bin").c_str()), 0);
    EXPECT_EQ(run(std::string("return f.del(D .. 'Five.Bin'") + c.how + ")"), "1") << c.how;
    EXPECT_FALSE(folder.exists("five.bin")) << c.how;
    const std::string seen = folder.read("seen.bin");
    if (c.overwrites) {
      // Five bytes take two 32-bit words, eight bytes in all, but the last word is cut to fit, so
      // the size stays 5.
      EXPECT_EQ(seen.size(), 5u) << c.how;  // the second word cut: the file never grows
      EXPECT_NE(seen.substr(0, 5), "hello") << c.how;
    } else {
      EXPECT_EQ(seen, "hello") << c.how;
    }
  }
  ASSERT_EQ(::link(folder.path("empty.bin").c_str(), folder.path("seen0.bin").c_str()), 0);
  // An empty file is still deleted with overwriting asked for, and nothing is written into it.
  EXPECT_EQ(run("return f.del(D .. 'empty.bin', 1)"), "1");
  EXPECT_EQ(folder.read("seen0.bin"), "");
}

TEST_F(WholeFile, DeleteFailsAndKeepsTheFile) {
  folder.write("ro.bin", "keep");
  folder.make_read_only("ro.bin");
  for (const char* how : {"", ", 1"}) {
    const struct {
      const char* name;
      const char* kept;
    } cases[] = {
        {"missing.bin", "five.bin"}, {"sub", "sub/inner.txt"}, {"f*.bin", "five.bin"},
        {"ro.bin", "ro.bin"},        {"Q:", "five.bin"},
    };
    for (const auto& c : cases) {
      // For "Q:", D's first character, the drive letter, is replaced by Q, giving a path on
      // another drive.
      const std::string name = std::string(c.name) == "Q:" ? "'Q' .. strsub(D, 2) .. 'five.bin'"
                                                           : "D .. '" + std::string(c.name) + "'";
      EXPECT_EQ(run("return f.del(" + name + how + ")"), "nil") << c.name << how;
      EXPECT_TRUE(folder.exists(c.kept)) << c.name << how;
    }
  }
  EXPECT_EQ(folder.read("ro.bin"), "keep");
  EXPECT_EQ(folder.read("five.bin"), "hello");
}

TEST_F(WholeFile, FilesOf2GiBOrMoreAreNotLoaded) {
  folder.write("big.bin", "");
  // truncate makes a sparse file of exactly 2^31 bytes without writing any data; f.load refuses it
  // while f.chk still reports its size.
  ASSERT_EQ(::truncate(folder.path("big.bin").c_str(), 2147483648), 0);
  EXPECT_EQ(run("return f.load(D .. 'big.bin'), f.chk(D .. 'big.bin')"), "nil, 2147483648");
}

TEST(DeleteOverwrite, CoversEveryByteOfFilesOfAnySize) {
  const struct {
    uint64_t size;
    uint64_t words;
  } cases[] = {
      {1, 1},
      {4, 1},
      {5, 2},
      {2147483647, 536870912},
      {2147483648, 536870912},
      {4294967295, 1073741824},
      {4294967297, 1073741825},
      {5368709121, 1342177281},
      {uint64_t{1} << 40, uint64_t{1} << 38},
  };
  // The count is the size divided by 4, rounded up: 5 bytes give 2 words, and 4294967297 gives
  // 1073741825, so sizes past 32 bits do not wrap.
  for (const auto& c : cases) EXPECT_EQ(overwrite_word_count(c.size), c.words) << c.size;
}

TEST(DeleteOverwrite, WritesXorshiftWordsFromTwoRandomNumbersLittleEndian) {
  EXPECT_EQ(next_overwrite_word(1), 270369u);  // the generator's published first value
  FakeFiles disk;
  disk.add("C:\\x.bin", {kAttributeArchive, "", "12345"});
  // The fake disk hands out 1 and then 2 as its random numbers; the test expects them joined into
  // one 32-bit seed.
  disk.random_values = {1, 2};
  EXPECT_EQ(run_script("return f.del('C:\\\\x.bin', 1)"), "1");
  std::string expected;
  // Each word is the generator's next value from the previous one, written low byte first; the
  // 5-byte file keeps the first 5 of the 8 bytes.
  uint32_t x = 0x00010002;  // the first number in the high half
  for (int word = 0; word < 2; ++word) {
    x = next_overwrite_word(x);
    for (int shift = 0; shift < 32; shift += 8) expected += static_cast<char>(x >> shift);
  }
  EXPECT_EQ(disk.written, expected.substr(0, 5));
  // After overwriting, the entry is removed from the fake disk.
  EXPECT_TRUE(disk.entries.empty());
}

// The old bytes are kept until the new ones are flushed: any failure puts
// back what the save changed, and the file has its old bytes and size.
TEST(SaveFailures, ASaveThatFailsLeavesTheOldFileAsItWas) {
  const struct {
    const char* old;  // nullptr: no file yet
    const char* data;
    // With old "old" and space 2, the disk takes 5 bytes in all, so writing "abcdefgh" stops at 5;
    // the save then writes the 3 old bytes back and cuts the file to 3.
    size_t space;  // bytes the disk can still add, beyond the old file
    // With short_write set, a short count is reported as success, and the save still has to notice
    // that too few bytes went out.
    bool short_write;  // the disk gives a short count instead of a failure
    bool fail_flush;
    bool fail_close;
    const char* result;
    // The exact order of disk calls, as call_list records them; a restore always ends with its own
    // flush and close.
    const char* calls;
    const char* bytes;
  } cases[] = {
      {"old", "abcdefgh", SIZE_MAX, false, false, false, "8", "write 8, flush, close", "abcdefgh"},
      {"old", "x", SIZE_MAX, false, false, false, "1", "write 1, cut 1, flush, close", "x"},
      {"old", "", SIZE_MAX, false, false, false, "0", "cut 0, flush, close", ""},
      {nullptr, "new", SIZE_MAX, false, false, false, "3", "write 3, flush, close", "new"},
      {"old", "abcdefgh", 2, false, false, false, "nil", "write 5, write 3, cut 3, flush, close",
       "old"},
      {"old", "abcdefgh", 2, true, false, false, "nil", "write 5, write 3, cut 3, flush, close",
       "old"},
      {"old", "abcdefgh", SIZE_MAX, false, true, false, "nil",
       "write 8, flush, write 3, cut 3, flush, close", "old"},
      // The cut tail goes back too.
      {"old", "x", SIZE_MAX, false, true, false, "nil",
       "write 1, cut 1, flush, write 3, cut 3, flush, close", "old"},
      // A new file that cannot be written stays empty.
      {nullptr, "abcdefgh", 2, false, false, false, "nil", "write 2, cut 0, flush, close", ""},
      // Flushed, but the close failed: the bytes are there, the result says failure.
      {"old", "abcdefgh", SIZE_MAX, false, false, true, "nil", "write 8, flush, close", "abcdefgh"},
  };
  for (const auto& c : cases) {
    // A fresh fake disk for each case keeps entries and call records from leaking between cases.
    FakeFiles disk;
    if (c.old != nullptr) disk.add("C:\\x.bin", {kAttributeArchive, "", c.old});
    disk.space = c.space;
    disk.short_writes_succeed = c.short_write;
    disk.fail_flush = c.fail_flush;
    disk.fail_close = c.fail_close;
    EXPECT_EQ(run_script(std::string("return f.save('C:\\\\x.bin', '") + c.data + "')"), c.result)
        << c.calls;
    EXPECT_EQ(disk.call_list(), c.calls);
    // For a new file that could not be written, the entry is left behind with no bytes.
    EXPECT_EQ(disk.entries["C:\\x.bin"].bytes, c.bytes) << c.calls;
  }
}

TEST(WholeFileArguments, WrongTypesRaiseTheStockError) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"f.load()", "bad argument #1 to `load' (string expected, got no value)"},
      {"f.save('C:\\\\tmp\\\\kelvador-never')",
       "bad argument #2 to `save' (string expected, got no value)"},
      {"f.save(nil, 'x')", "bad argument #1 to `save' (string expected, got nil)"},
      {"f.ren('x')", "bad argument #2 to `ren' (string expected, got no value)"},
      {"f.ren({}, 'x')", "bad argument #1 to `ren' (string expected, got table)"},
      {"f.del()", "bad argument #1 to `del' (string expected, got no value)"},
      {"f.del('C:\\\\tmp\\\\kelvador-never', {})",
       "bad argument #2 to `del' (number expected, got table)"},
      {"f.del('C:\\\\tmp\\\\kelvador-never', 'x')",
       "bad argument #2 to `del' (number expected, got string)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.call), std::string("error: ") + c.error);
  // Every bad call must fail its argument check before touching the disk, so no entry with that
  // name ever appears.
  EXPECT_FALSE(std::filesystem::exists("/tmp/kelvador-never"));
}

}  // namespace
}  // namespace kv
