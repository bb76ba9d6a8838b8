#include "platform/win32/system_names.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/win32/wide_text.h"

namespace kv {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool exists(const std::string& name) {
  const std::optional<std::wstring> wide = wide_from_utf8(name);
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The literal form of a drive name whose colon a separator follows.
std::optional<std::string> literal_form(std::string_view name, NameUse use) {
  const std::string resolved = resolve_dot_components(name);
  std::vector<std::string_view> parts;
  for (size_t start = 3; start <= resolved.size();) {
    size_t end = start;
    while (end < resolved.size() && !is_separator(resolved[end])) ++end;
    if (end > start) parts.push_back(std::string_view(resolved).substr(start, end - start));
    start = end + 1;
  }
  const char letter =
      resolved[0] >= 'a' && resolved[0] <= 'z' ? resolved[0] - 'a' + 'A' : resolved[0];
  std::string folder = std::string("\\\\?\\") + letter + ":\\";
  if (parts.empty()) return folder;
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder.append(parts[i]).push_back('\\');
  std::string_view last = parts.back();
  const bool trailing_separator = is_separator(resolved.back());
  if (trailing_separator) return folder.append(last).append("\\");
  if (has_wildcard(last)) return folder.append(last);
  const std::string_view given = last;
  while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.remove_suffix(1);
  if (last.size() < given.size() && exists(folder + std::string(given)))
    return folder.append(given);
  if (!last.empty()) return folder.append(last);
  // "x\..." names the folder x itself, which a search cannot find.
  if (use == NameUse::kSearch) return std::nullopt;
  if (parts.size() > 1) folder.pop_back();
  return folder;
}

}  // namespace

bool names_device(const std::wstring& name) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
  return length >= 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

std::optional<std::wstring> system_name(const char* name, NameUse use) {
  std::optional<std::wstring> wide = wide_from_utf8(name);
  if (!wide) return std::nullopt;
  const std::string_view text(name);
  if (!is_drive_name(text) || text.size() < 3 || !is_separator(text[2])) return wide;
  const std::optional<std::string> literal = literal_form(text, use);
  if (!literal) return std::nullopt;
  // A device name with an extension (nul.binary) is the device, unless a
  // file is stored under exactly that name: its short name or a listing
  // leads there, and so must the name. A bare device name (NUL) always is
  // the device.
  if (names_device(*wide)) {
    const size_t last = literal->find_last_of('\\');
    if (literal->find('.', last) == std::string::npos || !exists(*literal)) return wide;
  }
  return wide_from_utf8(*literal);
}

}  // namespace kv
