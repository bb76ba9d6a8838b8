// f.pne: the path-parts table and result for files, folders, wildcards,
// missing components, separators, letter case and dotted names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/script_runner.h"
#include "tests/unit/f/fake_files.h"
#include "tests/unit/f/temp_folder.h"

namespace kv {
namespace {

using testing::FakeFiles;
using testing::run_script;
using testing::TempFolder;

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// "result|lp|ln|le|sp|sn|se" as f.pne gives them, with backslashes shown plainly.
std::string path_parts(const std::string& path, const std::string& mode = "") {
  std::string shown = run_script("local t = {} local r = f.pne(t, [==[" + path + "]==]" + mode +
                                 ") return r .. '|' .. t.lp .. '|' .. t.ln .. '|' .. t.le .. "
                                 "'|' .. t.sp .. '|' .. t.sn .. '|' .. t.se");
  if (shown.size() >= 2 && shown.front() == '"') shown = shown.substr(1, shown.size() - 2);
  replace_all(shown, "\\\\", "\\");
  return shown;
}

TEST(PathParts, WorkedExamplesWithShortNames) {
  FakeFiles disk;
  disk.add("C:\\Program Files", {kAttributeDirectory, "PROGRA~1", ""});
  disk.add("C:\\Program Files\\Notes.Backup.txt", {kAttributeArchive, "NOTESB~1.TXT", ""});
  disk.add("C:\\TEMP", {kAttributeDirectory, "", ""});
  disk.add("C:\\TEMP\\A.BIN", {kAttributeArchive, "", ""});
  const struct {
    const char* path;
    const char* parts;
  } cases[] = {
      {R"(C:\Program Files\Notes.Backup.txt)",
       R"(1|C:\Program Files\|Notes.Backup|.txt|C:\PROGRA~1\|NOTESB~1|.TXT)"},
      {R"(c:/program files/notes.backup.txt)",
       R"(1|C:\Program Files\|Notes.Backup|.txt|C:\PROGRA~1\|NOTESB~1|.TXT)"},
      {R"(C:\Program Files\*.txt)",
       R"(1|C:\Program Files\|Notes.Backup|.txt|C:\PROGRA~1\|NOTESB~1|.TXT)"},
      {R"(C:\Program Files)", R"(2|C:\|Program Files\||C:\|PROGRA~1\|)"},
      {R"(C:\Program Files\)", R"(2|C:\|Program Files\||C:\|PROGRA~1\|)"},
      {R"(C:\Program Files\Missing.txt)", R"(0|C:\|Program Files\||C:\|PROGRA~1\|)"},
      {R"(C:\TEMP\A.BIN)", R"(1|C:\TEMP\|A|.BIN|C:\\||)"},
      {R"(C:\)", R"(2|||C:\|||C:\)"},
      {R"(C:\NoSuchFolder\x.txt)", R"(0|||C:\|||C:\)"},
      {R"(Q:\x.txt)", "0||||||"},
      {R"(TEMP\A.BIN)", "0||||||"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_parts(c.path), c.parts) << c.path;
  EXPECT_EQ(path_parts(R"(C:\Program Files\Notes.Backup.txt)", ", 1").substr(0, 3), "32|");
  EXPECT_EQ(path_parts(R"(C:\Program Files)", ", 1").substr(0, 3), "16|");
  EXPECT_EQ(path_parts(R"(C:\NoSuchFolder\x.txt)", ", 1").substr(0, 3), "-1|");
  EXPECT_EQ(path_parts(R"(Q:\x.txt)", ", 2.5").substr(0, 3), "-1|");
}

// A system that resolves "." and ".." itself reports, for a name that ends in
// "..", the folder it leads to; the parts must still be those of the entry
// named, never of a decoy at the path that appending each report makes up.
TEST(PathParts, DotComponentsLeadToTheNamedEntryOnly) {
  FakeFiles disk;
  const FakeFiles::Entry folder{kAttributeDirectory, "", ""};
  const FakeFiles::Entry file{kAttributeArchive, "", "x"};
  for (const char* path : {"C:\\dd", "C:\\dd\\d", "C:\\dd\\dd", "C:\\dd\\d\\dd", "C:\\dd\\d\\dd\\d",
                           "C:\\dd\\d\\d", "C:\\dd\\dd\\d"})
    disk.add(path, folder);
  disk.add("C:\\dd\\d\\v.bin", file);
  for (const char* decoy :
       {"C:\\dd\\d\\dd\\d\\v.bin", "C:\\dd\\dd\\d\\v.bin", "C:\\dd\\d\\d\\v.bin"})
    disk.add(decoy, file);
  const struct {
    const char* path;
    const char* parts;
  } cases[] = {
      {R"(C:\dd\d\..\d\v.bin)", R"(1|C:\dd\d\|v|.bin|C:\\\||)"},  // middle
      {R"(C:\dd\.\d\v.bin)", R"(1|C:\dd\d\|v|.bin|C:\\\||)"},
      {R"(C:\.\dd\d\v.bin)", R"(1|C:\dd\d\|v|.bin|C:\\\||)"},               // first
      {R"(C:\..\..\dd\d\v.bin)", R"(1|C:\dd\d\|v|.bin|C:\\\||)"},           // above the root
      {R"(C:\dd\d\dd\..\..\d\.\.\v.bin)", R"(1|C:\dd\d\|v|.bin|C:\\\||)"},  // in a row
      {R"(C:\dd\d\v.bin\..)", R"(2|C:\dd\|d\||C:\\|\|)"},                   // last
      {R"(C:\dd\d\.)", R"(2|C:\dd\|d\||C:\\|\|)"},
      {R"(C:\dd\..)", R"(2|||C:\|||C:\)"},
      {R"(C:\dd\d\..\x.bin)", R"(0|C:\|dd\||C:\|\|)"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_parts(c.path), c.parts) << c.path;
}

class PathPartsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("Sub.Dir/Data.Bin", "x");
    folder.write("Sub.Dir/archive.tar.gz", "");
    folder.write("Sub.Dir/noext", "");
    folder.write("Sub.Dir/.profile", "");
    folder.write("Sub.Dir/B.txt", "");
    folder.write("Sub.Dir/a.txt", "");
    folder.write("Sub.Dir/Ro.dat", "");
    folder.make_read_only("Sub.Dir/Ro.dat");
  }

  // {D} stands for the folder as stored, {d} for it in lower case with slashes.
  std::string parts(std::string path, const std::string& mode = "") {
    std::string lower = folder.windows();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(c)); });
    replace_all(path, "{D}", folder.windows());
    replace_all(path, "{d}", lower);
    std::string shown = path_parts(path, mode);
    shown = shown.substr(0, shown.find('|', shown.find('|', shown.find('|', 2) + 1) + 1));
    replace_all(shown, folder.windows(), "{D}");
    return shown;
  }

  TempFolder folder;
};

TEST_F(PathPartsOnDisk, LongFormIsTheCanonicalPath) {
  const struct {
    const char* path;
    const char* parts;  // result|lp|ln|le
  } cases[] = {
      {R"({D}Sub.Dir\Data.Bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({d}sub.dir/DATA.bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}sub.dir/data.BIN)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir\\//Data.Bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir)", R"(2|{D}|Sub|.Dir\)"},
      {R"({D}SUB.DIR\)", R"(2|{D}|Sub|.Dir\)"},
      {R"({D}Sub.Dir\archive.tar.gz)", R"(1|{D}Sub.Dir\|archive.tar|.gz)"},
      {R"({D}Sub.Dir\.PROFILE)", R"(1|{D}Sub.Dir\||.profile)"},
      {R"({D}Sub.Dir\noext)", R"(1|{D}Sub.Dir\|noext|)"},
      // Wildcards: the first match in case-insensitive order, in the last component only.
      {R"({D}Sub.Dir\*.TXT)", R"(1|{D}Sub.Dir\|a|.txt)"},
      {R"({D}Sub.Dir\d?ta.*)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir\*.none)", R"(0|{D}|Sub.Dir\|)"},
      {R"({D}S*\Data.Bin)", R"(0|{D}|Sub.Dir\|)"},
      // Missing components: the deepest entry found, without the extension split.
      {R"({D}Sub.Dir\Missing.txt)", R"(0|{D}|Sub.Dir\|)"},
      {R"({D}Sub.Dir\Data.Bin\x)", R"(0|{D}Sub.Dir\|Data.Bin|)"},
      // "." and ".." are resolved in the text first, as Windows does.
      {R"({D}Sub.Dir\..\Sub.Dir\Data.Bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir\.\Data.Bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir\..\Missing\..\Sub.Dir\Data.Bin)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"({D}Sub.Dir\Data.Bin\..)", R"(2|{D}|Sub|.Dir\)"},
      // A doubled separator at the end asks for an entry with an empty name.
      {R"({D}Sub.Dir\\)", R"(0|{D}|Sub.Dir\|)"},
      {R"({D}Sub.Dir/\)", R"(0|{D}|Sub.Dir\|)"},
      {R"(C:\\)", R"(0|||C:\)"},
      // Trailing dots and spaces of the last name are dropped, as Windows does.
      {R"({D}Sub.Dir\Data.Bin.)", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {"{D}Sub.Dir\\data.bin . ", R"(1|{D}Sub.Dir\|Data|.Bin)"},
      {R"(C:\kelvador-no-such-folder\x.txt)", R"(0|||C:\)"},
      // The root of drive C, and names that are no full paths.
      {R"(C:\)", R"(2|||C:\)"},
      {R"(c:x)", "0|||"},
      {R"(C:)", R"(2|||C:\)"},
      {R"(Q:\tmp)", "0|||"},
      {R"(\tmp)", "0|||"},
      {R"(tmp\x)", "0|||"},
      {R"(C:tmp)", "0|||"},
      {"", "0|||"},
  };
  for (const auto& c : cases) EXPECT_EQ(parts(c.path), c.parts) << c.path;
}

TEST_F(PathPartsOnDisk, LinuxNamesGiveTheAbsoluteFolderAndTheNameAsWritten) {
  const std::string at = std::filesystem::canonical(folder.path("")).string() + "/";
  const struct {
    std::string path;
    std::string parts;  // result|lp|ln|le|sp|sn|se
  } cases[] = {
      {at + "Sub.Dir/Data.Bin", "1|" + at + "Sub.Dir/|Data|.Bin|||"},
      {at + "Sub.Dir/./../Sub.Dir//archive.tar.gz", "1|" + at + "Sub.Dir/|archive.tar|.gz|||"},
      {at + "Sub.Dir/.profile", "1|" + at + "Sub.Dir/||.profile|||"},
      {at + "Sub.Dir", "2|" + at + "|Sub|.Dir/|||"},
      {at + "Sub.Dir/", "2|" + at + "|Sub|.Dir/|||"},
      {at + "Sub.Dir/..", "2|" + at.substr(0, at.rfind('/', at.size() - 2) + 1) + "|" +
                              at.substr(at.rfind('/', at.size() - 2) + 1) + "||||"},
      {"/", "2|||/|||"},
      // Letter case counts, wildcards are ordinary characters, a file is no folder.
      {at + "sub.dir/Data.Bin", "0||||||"},
      {at + "Sub.Dir/*.txt", "0||||||"},
      {at + "Sub.Dir/Data.Bin/", "0||||||"},
      {"kelvador-no-such-name", "0||||||"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_parts(c.path), c.parts) << c.path;
  EXPECT_EQ(path_parts(at + "Sub.Dir/Ro.dat", ", 1").substr(0, 3), "33|");
  EXPECT_EQ(path_parts(at + "Sub.Dir", ", 1").substr(0, 3), "16|");
  EXPECT_EQ(path_parts(at + "x", ", 1").substr(0, 3), "-1|");
  // A name longer than a drive name's texts can hold is still served.
  const std::string deep = "Sub.Dir/" + std::string(200, 'd') + "/" + std::string(200, 'e');
  folder.write(deep, "");
  EXPECT_EQ(path_parts(at + deep).substr(0, 2), "1|");
}

TEST_F(PathPartsOnDisk, AttributeModeGivesTheEntryBits) {
  const struct {
    const char* path;
    const char* result;
  } cases[] = {
      {R"({D}Sub.Dir\Data.Bin)", "32"}, {R"({D}Sub.Dir)", "16"},   {R"({D}Sub.Dir\.profile)", "34"},
      {R"({D}Sub.Dir\Ro.dat)", "33"},   {R"({D}Sub.Dir\x)", "-1"}, {R"(C:\)", "16"},
  };
  for (const auto& c : cases) {
    const std::string shown = parts(c.path, ", 1");
    EXPECT_EQ(shown.substr(0, shown.find('|')), c.result) << c.path;
  }
}

TEST_F(PathPartsOnDisk, ShortFormHasEmptyNamesOnLinux) {
  // No entry has an alternate name: each folder adds a lone backslash.
  const std::string shown = path_parts(folder.windows() + "Sub.Dir\\Data.Bin");
  EXPECT_EQ(shown.substr(shown.rfind("|C:") + 1), "C:\\\\\\\\||");
}

TEST_F(PathPartsOnDisk, LongFormOpensTheFile) {
  EXPECT_EQ(folder.run("local t = {} f.pne(t, D .. 'sub.dir/DATA.BIN') "
                       "local h = f.acc(t.lp .. t.ln .. t.le) f.pos(h, 1) "
                       "local x = f.get(h, 5) f.acc(h) return x"),
            "\"x\"");
}

// Entries stored with trailing dots or spaces, each beside a decoy under the
// name Windows would read: a name leads to the entry stored under exactly it
// when there is one, the long form names that entry again, and the file it
// opens is that entry, never the decoy.
TEST_F(PathPartsOnDisk, NamesStoredWithTrailingDotsAndSpacesLeadToThemselves) {
  folder.write("d /v.bin", "in d space");
  folder.write("d/v.bin", "decoy d");
  folder.write("t/s.bin.", "s dot");
  folder.write("t/s.bin", "decoy s");
  folder.write("t/w.bin ", "w space");
  folder.write("t/only.bin", "only");
  const struct {
    const char* path;
    const char* parts;  // result|lp|ln|le
    const char* bytes;  // what the long form opens
  } cases[] = {
      {"{D}d \\v.bin", R"(1|{D}d \|v|.bin)", "in d space"},
      {"{D}d\\v.bin", R"(1|{D}d\|v|.bin)", "decoy d"},
      {"{D}t\\s.bin.", R"(1|{D}t\|s.bin|.)", "s dot"},
      {"{D}t\\S.BIN.", R"(1|{D}t\|s.bin|.)", "s dot"},
      {"{D}t\\s.bin", R"(1|{D}t\|s|.bin)", "decoy s"},
      {"{D}t\\w.bin ", R"(1|{D}t\|w|.bin )", "w space"},
      // With no entry stored so, the trailing dots and spaces are dropped.
      {"{D}t\\only.bin. .", R"(1|{D}t\|only|.bin)", "only"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parts(c.path), c.parts) << c.path;
    std::string path = c.path;
    replace_all(path, "{D}", "");
    EXPECT_EQ(folder.run("local t = {} f.pne(t, D .. [[" + path +
                         "]]) "
                         "local h = f.acc(t.lp .. t.ln .. t.le) f.pos(h, 1) "
                         "local x = f.get(h, 20) f.acc(h) return x"),
              std::string("\"") + c.bytes + "\"")
        << c.path;
  }
}

TEST_F(PathPartsOnDisk, EveryCallRewritesAllSixFieldsAndNothingElse) {
  EXPECT_EQ(folder.run("local t = {other = 5} f.pne(t, D .. 'Sub.Dir\\\\Data.Bin') "
                       "local r = f.pne(t, 'Q:\\\\x') "
                       "return r, t.lp, t.ln, t.le, t.sp, t.sn, t.se, t.other"),
            "0, \"\", \"\", \"\", \"\", \"\", \"\", 5");
}

TEST_F(PathPartsOnDisk, NamesPastTheTextsAreNotFound) {
  // A path of 259 characters is served; one of 260 is not looked at at all.
  const size_t room = 259 - folder.windows().size();
  folder.write(std::string(room, 'a'), "");
  folder.write(std::string(room + 1, 'b'), "");
  EXPECT_EQ(parts("{D}" + std::string(room, 'a')).substr(0, 2), "1|");
  EXPECT_EQ(parts("{D}" + std::string(room + 1, 'b')), "0|||");
  // A wildcard whose match would not fit the long text finds nothing.
  EXPECT_EQ(parts("{D}b*").substr(0, 2), "0|");
  // A zero byte ends no name early.
  EXPECT_EQ(folder.run("local t = {} return f.pne(t, D .. 'Sub.Dir\\\\Data.Bin\\0.x'), t.lp"),
            "0, \"\"");
}

TEST(PathPartsArguments, WrongTypesRaiseTheStockError) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"f.pne(nil, 'C:\\\\')", "error: bad argument #1 to `pne' (table expected, got nil)"},
      {"f.pne({}, nil)", "error: bad argument #2 to `pne' (string expected, got nil)"},
      {"f.pne({}, 'C:\\\\', nil)", "error: bad argument #3 to `pne' (number expected, got nil)"},
      {"f.pne({}, 'C:\\\\', 'x')", "error: bad argument #3 to `pne' (number expected, got string)"},
      {"f.pne({}, 'C:\\\\', '1')", "16"},
      {"f.pne({}, 'C:\\\\')", "2"},
      {"f.pne({}, 12)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_script(std::string("return ") + c.call), c.result);
}

}  // namespace
}  // namespace kv
