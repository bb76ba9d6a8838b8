// The state of an Open or Save As dialog and its answer to keys, apart from
// any screen or file system: folders are read through a function given to it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct FolderEntry {
  std::string name;
  bool is_folder;
};

class FileDialogModel {
 public:
  // Lists a folder (a full path ending with '/'); nullopt when it cannot be read.
  using FolderReader = std::function<std::optional<std::vector<FolderEntry>>(const std::string&)>;

  struct Filter {
    std::string description;
    std::string pattern;  // one or more patterns separated by ';'
  };

  struct Choice {
    std::string folder;               // full path ending with '/'
    std::vector<std::string> names;   // in list order
  };

  // `filters` as the system takes them: description NUL pattern NUL ..., NUL.
  FileDialogModel(bool save, const char* filters, std::string start_folder, FolderReader reader);

  // Acts on a console key code; the choice once confirmed, an empty choice
  // (no names) when cancelled, nothing while the dialog goes on.
  std::optional<Choice> handle_key(int code);

  bool save() const { return save_; }
  const std::string& folder() const { return folder_; }
  // The shown entries: ".." (but at the root), folders, then the files that
  // the active filter lets through, each group in case-blind name order.
  const std::vector<FolderEntry>& entries() const { return entries_; }
  size_t highlighted() const { return highlighted_; }
  bool is_marked(size_t index) const;
  const std::string& typed_name() const { return typed_name_; }
  const std::vector<Filter>& filters() const { return filters_; }
  size_t active_filter() const { return active_filter_; }
  const std::string& notice() const { return notice_; }

 private:
  void enter_folder(const std::string& folder);
  void reload();
  std::optional<Choice> confirm();

  bool save_;
  std::vector<Filter> filters_;
  size_t active_filter_ = 0;
  std::string folder_;
  FolderReader reader_;
  std::vector<FolderEntry> entries_;
  std::vector<bool> marked_;
  size_t highlighted_ = 0;
  std::string typed_name_;
  std::string notice_;
};

// Whether a name matches a pattern list ("*.txt;*.lua"); * and ? as wildcards,
// letters compared without regard to case.
bool matches_patterns(const std::string& name, const std::string& patterns);

}  // namespace kv
