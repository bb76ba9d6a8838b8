#include "platform/posix/path_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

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
  if (!is_drive_name(name)) return *name == 0 ? std::nullopt : std::optional<std::string>(name);
  const std::optional<WindowsPath> path = parse_windows_path(name, NameUse::kName);
  if (!path) return std::nullopt;
  return linux_path(*path, last);
}

namespace {

std::optional<std::string> resolved(const std::string& name) {
  char path[PATH_MAX];
  if (::realpath(name.c_str(), path) == nullptr) return std::nullopt;
  return std::string(path);
}

}  // namespace

std::optional<NativeEntry> native_entry(const char* name) {
  struct stat info;
  if (*name == 0 || ::stat(name, &info) != 0) return std::nullopt;
  std::string text = name;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const size_t slash = text.rfind('/');
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  std::optional<std::string> folder;
  if (last.empty() || last == "." || last == "..") {
    // The folder the name stands for, named from its own parent.
    const auto full = resolved(text);
    if (!full) return std::nullopt;
    const size_t cut = full->rfind('/');
    folder = full->substr(0, cut + 1);
    last = full->substr(cut + 1);
  } else {
    folder = resolved(slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash));
    if (!folder) return std::nullopt;
    if (folder->back() != '/') *folder += '/';
  }
  NativeEntry entry;
  entry.folder = *folder;
  entry.name = last;
  entry.attributes = attributes_for(S_ISDIR(info.st_mode), (info.st_mode & S_IWUSR) != 0, last);
  return entry;
}

}  // namespace kv::posix
