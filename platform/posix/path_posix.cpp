#include "platform/posix/path_posix.h"

#include <dirent.h>
#include <sys/stat.h>

namespace kv::posix {

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined = folder;
  if (joined.back() != '/') joined += '/';
  return joined.append(name);
}

std::optional<std::string> stored_name(const std::string& folder, std::string_view name) {
  const bool pattern = has_wildcard(name);
  struct stat info;
  if (!pattern && ::lstat(join(folder, name).c_str(), &info) == 0) return std::string(name);
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    const bool match =
        pattern ? wildcard_matches(name, candidate) : same_name_ignoring_case(name, candidate);
    if (match && (!first || name_comes_before(candidate, *first))) first = std::string(candidate);
  }
  ::closedir(listing);
  return first;
}

std::optional<std::string> linux_path(const WindowsPath& path, LastComponent last) {
  std::string result = path.from_root ? "/" : "";
  for (size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    if (component == "..") {  // only in front of a relative name
      result = join(result, component);
      continue;
    }
    std::optional<std::string> stored = stored_name(result, component);
    if (!stored) {
      if (i + 1 < path.components.size() || last == LastComponent::kMustExist) return std::nullopt;
      stored = component;
    }
    result = join(result, *stored);
  }
  if (result.empty()) result.push_back('.');  // the current folder itself
  if (path.trailing_separator && !path.components.empty()) result += '/';
  return result;
}

std::optional<std::string> linux_path(const char* name, LastComponent last) {
  const std::optional<WindowsPath> path = parse_windows_path(name, NameUse::kName);
  if (!path) return std::nullopt;
  return linux_path(*path, last);
}

}  // namespace kv::posix
