// Windows names on Linux: splitting, refused names, case-insensitive order
// and wildcard matching.
#include "platform/windows_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace kv {
namespace {

// "/a/b" below the root, a closing "/" for a trailing separator, "refused"
// when the name can never be found.
std::string split(std::string_view text, NameUse use) {
  const auto path = parse_windows_path(text, use);
  if (!path) return "refused";
  std::string shown = "/";
  for (size_t i = 0; i < path->components.size(); ++i)
    shown += (i > 0 ? "/" : "") + path->components[i];
  return shown + (path->trailing_separator ? "/" : "");
}

TEST(WindowsNames, NamesSplitIntoComponents) {
  const struct {
    std::string_view text;
    const char* name;    // opening, examining, renaming, deleting
    const char* search;  // the directory search
  } cases[] = {
      {R"(C:\tmp\a.bin)", "/tmp/a.bin", "/tmp/a.bin"},
      {"c:/tmp/a.bin", "/tmp/a.bin", "/tmp/a.bin"},
      {R"(C:\\tmp//\a.bin)", "/tmp/a.bin", "/tmp/a.bin"},
      {R"(C:\tmp\)", "/tmp/", "refused"},
      {"C:", "/", "refused"},
      {R"(C:\)", "/", "refused"},
      {R"(Q:\x.txt)", "refused", "refused"},
      {"C:x.txt", "refused", "refused"},
      // Only drive names are Windows names here: any other name is the
      // system's own.
      {R"(\tmp\x)", "refused", "refused"},
      {R"(\\server\share)", "refused", "refused"},
      {"//server/share", "refused", "refused"},
      {"a.bin", "refused", "refused"},
      {R"(sub\a.bin)", "refused", "refused"},
      {"", "refused", "refused"},
      {std::string_view("C:\\a\0b", 6), "refused", "refused"},
      // "." and "..": resolved by the text, as Windows resolves them.
      {R"(C:\tmp\.\x\..\a)", "/tmp/a", "/tmp/a"},
      {R"(C:\..\..\tmp)", "/tmp", "/tmp"},
      {R"(C:\tmp\..)", "/", "refused"},
      {R"(C:\tmp\x\..\)", "/tmp/", "refused"},
      // Wildcards: in the last component of a search only.
      {R"(C:\tmp\*.bin)", "refused", "/tmp/*.bin"},
      {R"(C:\tmp\a?.bin)", "refused", "/tmp/a?.bin"},
      {R"(C:\t*\a.bin)", "refused", "refused"},
      // The last name loses its trailing dots and spaces, unless a separator
      // follows it or it is a pattern; the names before it keep theirs.
      {R"(C:\tmp\a.bin.)", "/tmp/a.bin", "/tmp/a.bin"},
      {"C:\\tmp\\a.bin . ", "/tmp/a.bin", "/tmp/a.bin"},
      {R"(C:\tmp\a.bin.\)", "/tmp/a.bin./", "refused"},
      {R"(C:\tmp\...)", "/tmp", "refused"},
      {R"(C:\tmp.\a)", "/tmp./a", "/tmp./a"},
      {R"(C:\tmp\*.)", "refused", "/tmp/*."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.text, NameUse::kName), c.name) << c.text;
    EXPECT_EQ(split(c.text, NameUse::kSearch), c.search) << c.text;
  }
}

TEST(WindowsNames, DotComponentsAreResolvedInTheText) {
  const struct {
    const char* text;
    const char* resolved;
  } cases[] = {
      {R"(C:\t\..\t\.\one.bin)", R"(C:\t\one.bin)"},
      {R"(C:\.\t\one.bin)", R"(C:\t\one.bin)"},     // first component
      {R"(C:\t\d\..\d\v.bin)", R"(C:\t\d\v.bin)"},  // middle
      {R"(C:\t\d\..)", R"(C:\t)"},                  // last
      {R"(C:\t\d\.)", R"(C:\t\d)"},
      {R"(C:\t\d\..\)", R"(C:\t\)"},         // a separator after it stays
      {R"(C:\t\a\b\..\..\x)", R"(C:\t\x)"},  // several in a row
      {R"(C:\t\.\.\x)", R"(C:\t\x)"},
      {R"(C:\..\x)", R"(C:\x)"},  // never above the root
      {R"(C:\t\..\..\..\x)", R"(C:\x)"},
      {R"(C:\..)", R"(C:\)"},
      {R"(c:/t/./x/../one.bin)", R"(c:\t\one.bin)"},        // separators become backslashes
      {R"(C:\bat\..\data\app.bin)", R"(C:\data\app.bin)"},  // %~dp0..\data in a batch file
      // Names that are no dot components, and names without any, stay as written.
      {R"(C:\t\...\a..b\.x\x.)", R"(C:\t\...\a..b\.x\x.)"},
      {R"(C:\t\\x//)", R"(C:\t\\x//)"},
      {"C:..", "C:.."},
      {"C:", "C:"},
      {"../x", "../x"},
      {"./a/../b", "./a/../b"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_dot_components(c.text), c.resolved) << c.text;
}

TEST(WindowsNames, DriveNamesBeginWithALetterAndAColon) {
  for (const char* name : {"C:", "c:\\x", "Q:/x", "z:name"}) EXPECT_TRUE(is_drive_name(name)) << name;
  for (const char* name : {"", "C", "1:\\x", ":x", "/C:/x", "./c:x", "ab:c"})
    EXPECT_FALSE(is_drive_name(name)) << name;
}

TEST(WindowsNames, WildcardsMatchWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*", "anything", true},
      {"*", ".profile", true},
      {"*.TXT", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},
      {"a?c", "ABC", true},
      {"a?c", "ac", false},
      {"*a*b*", "xxAyyBzz", true},
      {"*a*b", "ab-a", false},
      {"n*s.*t", "Notes.Backup.txt", true},
      {"?", "", false},
      {"", "", true},
      {"data.bin", "DATA.BIN", true},
      {"*.*", "noext", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(WindowsNames, OrderIgnoresCaseAndBreaksTiesByBytes) {
  EXPECT_TRUE(name_comes_before("a.txt", "B.txt"));
  EXPECT_FALSE(name_comes_before("B.txt", "a.txt"));
  EXPECT_TRUE(name_comes_before("A.txt", "a.txt"));
  EXPECT_TRUE(name_comes_before("ab", "ABC"));
  EXPECT_TRUE(same_name_ignoring_case("Data.Bin", "dATA.bIN"));
  EXPECT_FALSE(same_name_ignoring_case("\xC4", "\xE4"));  // only ASCII letters fold
}

TEST(WindowsNames, AttributesFollowTypeWriteBitAndLeadingDot) {
  EXPECT_EQ(attributes_for(false, true, "a.bin"), kAttributeArchive);
  EXPECT_EQ(attributes_for(true, true, "dir"), kAttributeDirectory);
  EXPECT_EQ(attributes_for(false, false, ".hidden"),
            kAttributeArchive | kAttributeReadOnly | kAttributeHidden);
  EXPECT_EQ(attributes_for(true, true, ""), kAttributeDirectory);
}

}  // namespace
}  // namespace kv
