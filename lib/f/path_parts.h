// The path parts of `f.pne`: a full path checked entry by entry and split into
// folder, name and extension, in the long form (names as stored) and the
// short form (the entries' 8.3 names). A name in the system's own form (a
// Linux name) has a long form only, with its absolute folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kv {

// One form's text with its marks. A drive name's text holds at most 259
// characters; a Linux name's is bounded by the system alone.
class PartText {
 public:
  static constexpr size_t kCapacity = 259;

  void clear();
  // What the text starts with: a drive's root "X:\", or a Linux name's folder.
  void start_with(std::string_view start);
  // Whether a drive name's entry still fits its text.
  bool fits(std::string_view name, bool folder) const;
  // The entry's name, and the separator after a folder's; the name and the
  // extension start where they belong for an entry without a dot.
  void append(std::string_view name, bool folder, char separator = '\\');
  // Moves the extension start to the last dot of the last name appended.
  void split_extension();

  std::string_view text() const { return text_; }
  std::string_view folder() const { return std::string_view(text_).substr(0, name_start_); }
  std::string_view name() const {
    return std::string_view(text_).substr(name_start_, extension_start_ - name_start_);
  }
  std::string_view extension() const { return std::string_view(text_).substr(extension_start_); }

 private:
  std::string text_;
  size_t name_start_ = 0;
  size_t extension_start_ = 0;
};

struct PathParts {
  PartText long_form;
  PartText short_form;
};

// Fills `parts` for `path` and returns the result of `f.pne`: 0, 1 or 2, or
// in attribute mode the entry's attribute bits or -1.
int64_t find_path_parts(Files& files, std::string_view path, bool attribute_mode, PathParts& parts);

}  // namespace kv
