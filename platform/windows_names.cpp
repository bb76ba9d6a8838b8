/*
 * Turns Windows drive names into components below the root of a file system without drives, and
 * compares, orders and matches names as Windows does. parse_windows_path first rewrites "." and
 * ".." in the text with resolve_dot_components. It then splits the result with components_of,
 * strips trailing dots and spaces from the last component and checks wildcards against the
 * NameUse. The comparing helpers fold only ASCII letters, so all other bytes must match exactly.
 */
#include "platform/windows_names.h"

#include <algorithm>

#include "platform/files.h"

namespace kv {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

// The non-empty components of `text`, between its separators.
std::vector<std::string_view> components_of(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Each pass reads one piece up to the next separator or the end. Empty pieces from leading,
  // doubled or trailing separators are dropped, so "\a//b\" gives a and b, and empty text gives
  // nothing.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool is_drive_name(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

std::string resolve_dot_components(std::string_view text) {
  // Only "X:" followed by a separator is resolved; "C:" and "C:name" come back unchanged.
  if (!is_drive_name(text) || text.size() < 3 || !is_separator(text[2])) return std::string(text);
  const std::vector<std::string_view> parts = components_of(text.substr(2));
  if (std::none_of(parts.begin(), parts.end(), is_dot_name)) return std::string(text);
  std::vector<std::string_view> kept;
  for (const std::string_view part : parts) {
    if (part == "..") {
      // A ".." with nothing left to remove is dropped, which keeps the result at the root.
      if (!kept.empty()) kept.pop_back();
    } else if (part != ".") {
      kept.push_back(part);
    }
  }
  std::string resolved(text.substr(0, 2));
  for (const std::string_view part : kept) resolved.append("\\").append(part);
  // Example: "C:/a/./b/../c/" keeps a and c and becomes "C:\a\c\". When nothing is kept the result
  // is "C:\", so the root keeps its separator.
  if (kept.empty() || is_separator(text.back())) resolved.push_back('\\');
  return resolved;
}

std::optional<WindowsPath> parse_windows_path(std::string_view text, NameUse use) {
  if (!is_drive_name(text) || text.find('\0') != std::string_view::npos) return std::nullopt;
  if (text[0] != 'C' && text[0] != 'c') return std::nullopt;           // no other drive exists
  if (text.size() > 2 && !is_separator(text[2])) return std::nullopt;  // no per-drive folder
  const std::string resolved = resolve_dot_components(text);
  const std::string_view rest = std::string_view(resolved).substr(2);
  std::vector<std::string_view> parts = components_of(rest);
  WindowsPath path;
  path.trailing_separator = !parts.empty() && is_separator(rest.back());
  if (!path.trailing_separator && !parts.empty() && !has_wildcard(parts.back())) {
    std::string_view& last = parts.back();
    const std::string_view given = last;
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.remove_suffix(1);
    if (!last.empty() && last.size() < given.size()) path.last_as_given = given;
    if (last.empty()) {  // "x\..." names the folder x itself, which a search cannot find
      if (use == NameUse::kSearch) return std::nullopt;
      parts.pop_back();
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (has_wildcard(parts[i]) && (use == NameUse::kName || !last)) return std::nullopt;
    // Copied into strings here because parts views resolved, a local that ends with this call.
    path.components.emplace_back(parts[i]);
  }
  if (use == NameUse::kSearch && (parts.empty() || path.trailing_separator)) return std::nullopt;
  return path;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

// Example: "abc" comes before "ABD" because c is below d. "Ab" and "ab" fold equal, so the raw
// bytes decide and "Ab" comes first. Bytes are compared unsigned, so bytes above 0x7F follow
// ASCII.
bool name_comes_before(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(folded(a[i]));
    const auto y = static_cast<unsigned char>(folded(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool wildcard_matches(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;  // where the last * stood in the pattern
  size_t resume = 0;                     // where its match would grow by one in the name
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

uint32_t attributes_for(bool folder, bool owner_may_write, std::string_view name) {
  uint32_t attributes = folder ? kAttributeDirectory : kAttributeArchive;
  if (!owner_may_write) attributes |= kAttributeReadOnly;
  if (!name.empty() && name[0] == '.') attributes |= kAttributeHidden;
  return attributes;
}

}  // namespace kv
