#include "lib/f/path_parts.h"

#include <cstring>
#include <string>

#include "platform/windows_names.h"

namespace kv {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Looks up the entry `prefix` names and appends its names to both texts;
// false when it is missing or its names would not fit.
bool add_entry(Files& files, const std::string& prefix, PathParts& parts, uint32_t& attributes) {
  FindData entry;
  if (!files.find_first_file(prefix.c_str(), entry)) return false;
  const std::string_view name(entry.name, strnlen(entry.name, sizeof entry.name));
  const std::string_view alternate(entry.alternate_name,
                                   strnlen(entry.alternate_name, sizeof entry.alternate_name));
  const bool folder = (entry.attributes & kAttributeDirectory) != 0;
  if (!parts.long_form.fits(name, folder) || !parts.short_form.fits(alternate, folder))
    return false;
  parts.long_form.append(name, folder);
  parts.short_form.append(alternate, folder);
  attributes = entry.attributes;
  return true;
}

// A drive name: the drive, then one lookup for each component.
bool find_drive_path(Files& files, std::string_view path, PathParts& parts, uint32_t& attributes) {
  const std::string drive =
      path.size() == 3 ? std::string(path.substr(0, 2)) + "\\" : std::string(path.substr(0, 2));
  attributes = files.get_file_attributes(drive.c_str());
  if (attributes == kInvalidFileAttributes) return false;
  const char root[] = {upper(path[0]), ':', '\\'};
  parts.long_form.start_with({root, 3});
  parts.short_form.start_with({root, 3});

  // Each lookup covers one component more, inside the entry found for the
  // components before it: the names as stored, never the text given again,
  // which the system may read differently (a short name, a trailing dot or
  // space) and so lead elsewhere than the entry the parts name. A missing
  // entry, or one whose name would not fit the texts, ends the walk: the
  // parts then describe the deepest entry found, and never a path with a
  // component left out.
  // A wildcard stands only in the last component: the entry it found is no
  // folder of a longer name.
  bool after_wildcard = false;
  for (size_t start = 3; path.size() > 3 && start < path.size();) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;  // doubled separators inside count as one
    if (after_wildcard) return false;
    after_wildcard = has_wildcard(component);
    std::string prefix(parts.long_form.text());
    if (!is_separator(prefix.back())) prefix.push_back('\\');
    prefix.append(component);
    if (!add_entry(files, prefix, parts, attributes)) return false;
  }
  // A doubled separator at the end asks for an entry with an empty name,
  // which no folder holds.
  return !(path.size() > 3 && is_separator(path.back()) && is_separator(path[path.size() - 2]));
}

// A name in the system's own form: its absolute folder and its name.
bool find_native_path(Files& files, std::string_view path, PathParts& parts, uint32_t& attributes) {
  NativeEntry entry;
  if (!files.find_native(std::string(path).c_str(), entry)) return false;
  parts.long_form.start_with(entry.folder);
  const bool folder = (entry.attributes & kAttributeDirectory) != 0;
  if (!entry.name.empty()) parts.long_form.append(entry.name, folder, entry.separator);
  attributes = entry.attributes;
  return true;
}

}  // namespace

void PartText::clear() { *this = PartText(); }

void PartText::start_with(std::string_view start) {
  text_ = start;
  name_start_ = extension_start_ = 0;
}

bool PartText::fits(std::string_view name, bool folder) const {
  return text_.size() + name.size() + (folder ? 1 : 0) <= kCapacity;
}

void PartText::append(std::string_view name, bool folder, char separator) {
  name_start_ = text_.size();
  text_.append(name);
  if (folder) text_.push_back(separator);
  extension_start_ = text_.size();
}

void PartText::split_extension() {
  if (text_.size() <= name_start_) return;
  size_t place = text_.size() - 1;
  while (place > name_start_ && text_[place] != '.') --place;
  if (text_[place] == '.') extension_start_ = place;
}

int64_t find_path_parts(Files& files, std::string_view path, bool attribute_mode,
                        PathParts& parts) {
  parts.long_form.clear();
  parts.short_form.clear();
  uint32_t attributes = 0;
  bool found = false;
  if (path.find('\0') == std::string_view::npos) {
    if (is_drive_name(path)) {
      // Only drive names that fit the texts: the drive alone, or a separator
      // after the colon. A name relative to a drive's current folder
      // ("C:x", "C:tmp") names nothing, as no drive keeps a current folder
      // here; never the root, which "C:x" once stood for. "." and ".."
      // are resolved before the walk, as Windows resolves them: a lookup of
      // a name that ends in ".." would report the folder it leads to, and
      // the walk would append that folder's name to the wrong place.
      if (path.size() <= PartText::kCapacity && (path.size() == 2 || is_separator(path[2])))
        found = find_drive_path(files, resolve_dot_components(path), parts, attributes);
    } else {
      found = find_native_path(files, path, parts, attributes);
    }
  }
  if (found) {
    parts.long_form.split_extension();
    parts.short_form.split_extension();
  }
  if (attribute_mode) return found ? int64_t{attributes} : -1;
  if (!found) return 0;
  return (attributes & kAttributeDirectory) != 0 ? 2 : 1;
}

}  // namespace kv
