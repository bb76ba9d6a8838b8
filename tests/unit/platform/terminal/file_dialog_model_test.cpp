// The Open and Save As dialog's listing, navigation and choice, over an
// in-memory folder tree.
#include "platform/terminal/file_dialog_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

// An extended key arrives as its 224 prefix times 256 plus the code after it, the same pair the
// key decoder gives for Down.
constexpr int kDown = 224 * 256 + 80;
constexpr int kEnter = 13;
// Labels and pattern lists alternate, each ended by a zero byte, with the literal's own terminator
// closing the list; patterns within one entry are split at ';'.
const char kFilters[] = "Text files\0*.txt;*.md\0All files\0*\0";

class FileDialog : public ::testing::Test {
 protected:
  // The lister reads the fixture's tree, so each model must be used while the fixture lives; a
  // folder missing from the map gives nullopt, and every key ends in '/'.
  FileDialogModel model(bool save, const std::string& start = "/work/") {
    return FileDialogModel(save, kFilters, start, [this](const std::string& folder) {
      const auto found = tree.find(folder);
      return found == tree.end() ? std::nullopt
                                 : std::optional<std::vector<FolderEntry>>(found->second);
    });
  }
  static std::vector<std::string> names(const FileDialogModel& m) {
    std::vector<std::string> result;
    for (const FolderEntry& entry : m.entries()) result.push_back(entry.name);
    return result;
  }
  // Only the last key's result is returned and earlier ones are dropped, so a choice made before
  // the last key would be lost.
  static std::optional<FileDialogModel::Choice> press(FileDialogModel& m, std::vector<int> keys) {
    std::optional<FileDialogModel::Choice> choice;
    for (int key : keys) choice = m.handle_key(key);
    return choice;
  }

  std::map<std::string, std::vector<FolderEntry>> tree = {
      {"/", {{"work", true}}},
      {"/work/",
       {{"b.TXT", false}, {"a.txt", false}, {"notes.md", false}, {"image.png", false},
        {"Sub", true}, {".hidden.txt", false}}},
      {"/work/Sub/", {{"inner.txt", false}}},
  };
};

TEST_F(FileDialog, ListsFoldersThenFilteredFilesInCaseBlindOrder) {
  FileDialogModel dialog = model(false);
  // ".." comes first, then folders, then files passing the first filter in case-blind order, so
  // b.TXT sorts after a.txt; .hidden.txt and image.png stay out.
  EXPECT_EQ(names(dialog), (std::vector<std::string>{"..", "Sub", "a.txt", "b.TXT", "notes.md"}));
  dialog.handle_key(9);  // Tab: the next filter
  EXPECT_EQ(names(dialog),
            (std::vector<std::string>{"..", "Sub", "a.txt", "b.TXT", "image.png", "notes.md"}));
  // The root lists no "..".
  EXPECT_EQ(names(model(false, "/")), (std::vector<std::string>{"work"}));
}

TEST_F(FileDialog, OpenChoosesTheHighlightedOrTheMarkedFiles) {
  FileDialogModel one = model(false);
  // From "..", two Downs pass Sub and land on a.txt.
  const auto single = press(one, {kDown, kDown, kEnter});
  ASSERT_TRUE(single);
  EXPECT_EQ(single->folder, "/work/");
  EXPECT_EQ(single->names, (std::vector<std::string>{"a.txt"}));

  FileDialogModel three = model(false);
  // Three spaces starting on a.txt mark it, b.TXT and notes.md, so each space marks the
  // highlighted file and moves the highlight on.
  const auto marked = press(three, {kDown, kDown, ' ', ' ', ' ', kEnter});
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->names, (std::vector<std::string>{"a.txt", "b.TXT", "notes.md"}));
}

TEST_F(FileDialog, NavigatesIntoFoldersAndBack) {
  FileDialogModel dialog = model(false);
  press(dialog, {kDown, kEnter});  // Sub
  EXPECT_EQ(dialog.folder(), "/work/Sub/");
  EXPECT_EQ(names(dialog), (std::vector<std::string>{"..", "inner.txt"}));
  press(dialog, {8});  // Backspace with no typed name: up a folder
  EXPECT_EQ(dialog.folder(), "/work/");
  press(dialog, {kEnter});  // ".."
  EXPECT_EQ(dialog.folder(), "/");
  press(dialog, {'w', 'o', 'r', 'k', kEnter});  // a typed folder name
  EXPECT_EQ(dialog.folder(), "/work/");
}

TEST_F(FileDialog, TypedNamesMustExistToOpenButNotToSave) {
  FileDialogModel open = model(false);
  EXPECT_FALSE(press(open, {'x', '.', 't', 'x', 't', kEnter}));
  EXPECT_EQ(open.notice(), "File not found: x.txt");
  // Five Backspaces clear "x.txt"; a typed name that exists is chosen even though the current
  // filter hides it.
  const auto hidden_by_filter = press(open, {8, 8, 8, 8, 8, 'i', 'm', 'a', 'g', 'e', '.', 'p', 'n', 'g', kEnter});
  ASSERT_TRUE(hidden_by_filter);
  EXPECT_EQ(hidden_by_filter->names, (std::vector<std::string>{"image.png"}));

  FileDialogModel save = model(true);
  // Save takes a typed name that is not in the folder, spaces included.
  const auto saved = press(save, {'n', 'e', 'w', ' ', 'f', kEnter});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->names, (std::vector<std::string>{"new f"}));
}

TEST_F(FileDialog, EscAndCtrlCCancel) {
  // 27 is Esc and 3 is Ctrl+C; cancelling yields a choice with no names, not nullopt, even after a
  // file was marked.
  for (int key : {27, 3}) {
    FileDialogModel dialog = model(false);
    const auto choice = press(dialog, {kDown, ' ', key});
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->names.empty());
  }
}

// Each ';'-separated pattern is tried in turn; '?' takes exactly one character and '*' any run,
// dots included, so "a.b.c" matches "*.c".
TEST(FilePatterns, MatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool matches;
  } cases[] = {
      {"a.TXT", "*.txt", true},   {"a.txt", "*.md;*.txt", true}, {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false}, {"readme", "*", true},         {"x.tx", "*.txt", false},
      {"a.b.c", "*.c", true},     {"abc", "a*c*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches_patterns(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}

}  // namespace
}  // namespace kv
