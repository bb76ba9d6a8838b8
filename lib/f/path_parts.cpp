#include "lib/f/path_parts.h"

#include <cstring>
#include <string>

namespace kv {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

}  // namespace

void PartText::clear() { *this = PartText(); }

void PartText::start_with_drive(char letter) {
  text_[0] = upper(letter);
  text_[1] = ':';
  text_[2] = '\\';
  end_ = 3;
}

bool PartText::fits(std::string_view name, bool folder) const {
  return end_ + name.size() + (folder ? 1 : 0) <= kCapacity;
}

void PartText::append(std::string_view name, bool folder) {
  name_start_ = end_;
  name.copy(text_ + end_, name.size());
  end_ += name.size();
  if (folder) text_[end_++] = '\\';
  extension_start_ = end_;
}

void PartText::split_extension() {
  if (end_ <= name_start_) return;
  size_t place = end_ - 1;
  while (place > name_start_ && text_[place] != '.') --place;
  if (text_[place] == '.') extension_start_ = place;
}

int64_t find_path_parts(Files& files, std::string_view path, bool attribute_mode,
                        PathParts& parts) {
  parts.long_form.clear();
  parts.short_form.clear();
  bool found = false;
  uint32_t attributes = 0;
  const auto result = [&]() -> int64_t {
    if (attribute_mode) return found ? int64_t{attributes} : -1;
    if (!found) return 0;
    return (attributes & kAttributeDirectory) != 0 ? 2 : 1;
  };
  // Only full paths that fit the texts: a drive letter, a colon, then a
  // separator, or one character more that stands for the root ("C:x").
  if (path.size() > PartText::kCapacity || path.find('\0') != std::string_view::npos ||
      path.size() < 2 || !is_letter(path[0]) || path[1] != ':' ||
      (path.size() > 3 && !is_separator(path[2])))
    return result();

  const std::string drive =
      path.size() == 3 ? std::string(path.substr(0, 2)) + "\\" : std::string(path.substr(0, 2));
  attributes = files.get_file_attributes(drive.c_str());
  if (attributes == kInvalidFileAttributes) return result();
  found = true;
  parts.long_form.start_with_drive(path[0]);
  parts.short_form.start_with_drive(path[0]);

  // Each lookup covers one component more. A missing entry, or one whose
  // name would not fit the texts, ends the walk: the parts then describe
  // the deepest entry found, and never a path with a component left out.
  std::string prefix(path.substr(0, 2));
  for (size_t start = 3; path.size() > 3 && start < path.size();) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;  // doubled separators count as one
    prefix.append("\\").append(component);
    found = add_entry(files, prefix, parts, attributes);
    if (!found) break;
  }
  if (found) {
    parts.long_form.split_extension();
    parts.short_form.split_extension();
  }
  return result();
}

}  // namespace kv
