/*
 * Holds the state of an Open or Save As file dialog and answers console key codes without drawing
 * anything. The constructor splits the NUL-separated filter list and enters the start folder.
 * enter_folder and reload rebuild entries_, marked_ and highlighted_ together from the reader, so
 * marks and the highlight reset whenever the folder or the filter changes. handle_key moves the
 * highlight, marks files, cycles the filter or edits the typed name, and passes Enter to confirm.
 * confirm either enters a folder and goes on, or returns the chosen names.
 */
#include "platform/terminal/file_dialog_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include "platform/key_codes.h"

namespace kv {
namespace {

using namespace keys;

// Number of rows that Page Up and Page Down move the highlight.
constexpr size_t kPageRows = 10;

// Matches recursively: a '*' tries every tail of the name, the empty one included, and '?' takes
// exactly one character. For example, "a.TXT" against "*.txt" fails at "a.TXT" but matches at
// ".TXT", since letters are compared case-blind.
bool matches(const char* name, const char* pattern) {
  for (;; ++name, ++pattern) {
    if (*pattern == 0) return *name == 0;
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (matches(rest, pattern + 1)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*name == 0) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
      return false;
  }
}

// Sort order: folders come before files, and each group is in case-blind name order.
bool name_before(const FolderEntry& a, const FolderEntry& b) {
  if (a.is_folder != b.is_folder) return a.is_folder;
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
      });
}

// For "/home/user/", the search starts before the final slash and finds the one at index 5, giving
// "/home/". "/" and "" come back unchanged, and a path with no earlier '/' gives "".
std::string parent_of(const std::string& folder) {
  if (folder.size() <= 1) return folder;
  const size_t slash = folder.rfind('/', folder.size() - 2);
  return folder.substr(0, slash + 1);
}

}  // namespace

// Splits the list at ';' and drops leading spaces from each piece, so "*.txt; *.lua" matches
// "x.lua" through "*.lua". Empty pieces match nothing, and trailing spaces are kept.
bool matches_patterns(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  for (;;) {
    const size_t end = patterns.find(';', start);
    // When no ';' is left, end is npos and substr takes the rest of the list.
    std::string pattern = patterns.substr(start, end - start);
    pattern.erase(0, pattern.find_first_not_of(' '));
    if (!pattern.empty() && matches(name.c_str(), pattern.c_str())) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Walks pairs until a pair begins with NUL. If a description is followed at once by the
// terminating NUL, its pattern stays empty, so "Text\0*.txt\0\0" gives one filter.
FileDialogModel::FileDialogModel(bool save, const char* filters, std::string start_folder,
                                 FolderReader reader)
    : save_(save), reader_(std::move(reader)) {
  for (const char* p = filters; p != nullptr && *p != 0;) {
    Filter filter{p, ""};
    p += filter.description.size() + 1;
    if (*p != 0) {
      filter.pattern = p;
      p += filter.pattern.size() + 1;
    }
    filters_.push_back(std::move(filter));
  }
  // folder_ is still empty here, so if this folder cannot be read there is nothing to go back to.
  enter_folder(start_folder);
}

bool FileDialogModel::is_marked(size_t index) const {
  return index < marked_.size() && marked_[index];
}

void FileDialogModel::enter_folder(const std::string& folder) {
  const std::string previous = folder_;
  // A trailing '/' is added when missing, so "" becomes "/".
  folder_ = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
  notice_.clear();
  // This read only tests the folder; reload reads it again for the listing.
  if (!reader_(folder_)) {
    notice_ = "The folder cannot be read.";
    if (!previous.empty()) folder_ = previous;
  }
  reload();
}

void FileDialogModel::reload() {
  entries_.clear();
  std::vector<FolderEntry> listed = reader_(folder_).value_or(std::vector<FolderEntry>{});
  const std::string pattern =
      filters_.empty() ? std::string("*") : filters_[active_filter_].pattern;
  for (FolderEntry& entry : listed) {
    // Every name starting with '.' is hidden, which includes "." and "..". An empty name gives
    // '\0' here.
    if (entry.name == "." || entry.name == ".." || entry.name[0] == '.') continue;
    // Folders pass whatever the filter is, and an empty pattern lets every file through.
    if (entry.is_folder || pattern.empty() || matches_patterns(entry.name, pattern))
      entries_.push_back(std::move(entry));
  }
  std::sort(entries_.begin(), entries_.end(), name_before);
  // ".." goes in after sorting so that it stays first; the root has none.
  if (folder_ != "/") entries_.insert(entries_.begin(), FolderEntry{"..", true});
  // Keeps marked_ the same size as entries_, which is_marked and confirm rely on.
  marked_.assign(entries_.size(), false);
  highlighted_ = 0;
}

std::optional<FileDialogModel::Choice> FileDialogModel::handle_key(int code) {
  const size_t count = entries_.size();
  // With an empty list, last is 0, so the moves below keep highlighted_ at 0.
  const size_t last = count == 0 ? 0 : count - 1;
  switch (code) {
    case kEsc:
    case kCtrlC:
      return Choice{};
    case kEnter:
      return confirm();
    case kUp: highlighted_ = highlighted_ > 0 ? highlighted_ - 1 : 0; return std::nullopt;
    case kDown: highlighted_ = std::min(highlighted_ + 1, last); return std::nullopt;
    // For example, from 15 the highlight goes to 5, and from 3 it goes to 0.
    case kPageUp: highlighted_ = highlighted_ > kPageRows ? highlighted_ - kPageRows : 0; return std::nullopt;
    case kPageDown: highlighted_ = std::min(highlighted_ + kPageRows, last); return std::nullopt;
    case kHome: highlighted_ = 0; return std::nullopt;
    case kEnd: highlighted_ = last; return std::nullopt;
    case kTab:
      if (!filters_.empty()) {
        active_filter_ = (active_filter_ + 1) % filters_.size();
        // Reloading clears every mark and moves the highlight back to the top.
        reload();
      }
      return std::nullopt;
    case kBackspace:
      if (!typed_name_.empty()) {
        typed_name_.pop_back();
      } else {
        enter_folder(parent_of(folder_));
      }
      return std::nullopt;
    default:
      break;
  }
  // Space marks files in the Open form while no name is being typed.
  if (code == ' ' && !save_ && typed_name_.empty()) {
    // Folders cannot be marked. Marking moves the highlight down so that a run of files can be
    // marked with Space alone.
    if (count > 0 && !entries_[highlighted_].is_folder) {
      marked_[highlighted_] = !marked_[highlighted_];
      highlighted_ = std::min(highlighted_ + 1, last);
    }
    return std::nullopt;
  }
  // Only printable ASCII other than the path separators joins the typed name. Space reaches here
  // in the Save form or while a name is being typed.
  if (code >= 32 && code < 127 && code != '/' && code != '\\') {
    typed_name_ += static_cast<char>(code);
    notice_.clear();
  }
  return std::nullopt;
}

std::optional<FileDialogModel::Choice> FileDialogModel::confirm() {
  notice_.clear();
  if (!typed_name_.empty()) {
    const std::string name = typed_name_;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const FolderEntry& e) { return e.name == name; });
    // A typed name that is a listed folder, ".." included, is entered instead of being returned.
    if (found != entries_.end() && found->is_folder) {
      typed_name_.clear();
      enter_folder(name == ".." ? parent_of(folder_) : folder_ + name);
      return std::nullopt;
    }
    // Save returns the typed name whether or not the file exists.
    if (save_) return Choice{folder_, {name}};
    // Open: the file must exist (it may be hidden by the filter).
    const auto listed = reader_(folder_).value_or(std::vector<FolderEntry>{});
    const bool exists = std::any_of(listed.begin(), listed.end(), [&](const FolderEntry& e) {
      return !e.is_folder && e.name == name;
    });
    if (exists) return Choice{folder_, {name}};
    notice_ = "File not found: " + name;
    return std::nullopt;
  }

  // With nothing typed, the marked files win, in list order. Otherwise the highlighted entry is
  // used.
  Choice choice{folder_, {}};
  for (size_t i = 0; i < entries_.size(); ++i)
    if (marked_[i]) choice.names.push_back(entries_[i].name);
  if (!choice.names.empty()) return choice;
  if (entries_.empty()) return std::nullopt;
  const FolderEntry& entry = entries_[highlighted_];
  if (entry.is_folder) {
    enter_folder(entry.name == ".." ? parent_of(folder_) : folder_ + entry.name);
    return std::nullopt;
  }
  choice.names.push_back(entry.name);
  return choice;
}

}  // namespace kv
