/*
 * Turns a name into a Linux path. A drive name goes through the `WindowsPath` overload of
 * `linux_path`, which walks its components from the root and asks `stored_name` for each one's
 * spelling on disk; any other name is used as written. `native_entry` resolves an existing Linux
 * name into an absolute folder and an entry name. `join`, `parent_of` and `entry_name` only work
 * on strings and never touch the disk.
 */
#include "platform/posix/path_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace kv::posix {

// A slash is added only when `folder` lacks one: "/" and "a" give "/a", "/x" and "a" give "/x/a".
std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined = folder;
  if (joined.back() != '/') joined += '/';
  return joined.append(name);
}

bool read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

std::string_view entry_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // A lone "/" is kept, so here it gives an empty name; "a/b//" gives "b".
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return (name == "." || name == "..") ? std::string_view() : name;
}

std::string parent_of(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "/a" gives "/" (slash at 0), "a/b" gives "a", "a" gives "".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> stored_name(const std::string& folder, std::string_view name) {
  const bool pattern = has_wildcard(name);
  struct stat info;
  // An exact name that exists is returned without listing the folder.
  if (!pattern && ::lstat(join(folder, name).c_str(), &info) == 0) return std::string(name);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> first;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    const bool match =
        pattern ? wildcard_matches(name, candidate) : same_name_ignoring_case(name, candidate);
    // Of several matches the one `name_comes_before` puts first wins, so the result does not hang
    // on `readdir` order.
    if (match && (!first || name_comes_before(candidate, *first))) first = std::string(candidate);
  }
  ::closedir(listing);
  return first;
}

std::optional<std::string> linux_path(const WindowsPath& path, LastComponent last) {
  std::string result = "/";
  for (size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    const bool last_one = i + 1 == path.components.size();
    std::optional<std::string> stored;
    // The last component's spelling as given is tried before its parsed form.
    if (last_one && !path.last_as_given.empty()) stored = stored_name(result, path.last_as_given);
    if (!stored) stored = stored_name(result, component);
    if (!stored) {
      // Only the last component may be missing, and only with kMayBeNew: with "tmp" present,
      // {"tmp","New"} gives "/tmp/New".
      if (i + 1 < path.components.size() || last == LastComponent::kMustExist) return std::nullopt;
      stored = component;
    }
    result = join(result, *stored);
  }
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
  std::string last(entry_name(name));
  std::optional<std::string> folder;
  if (last.empty()) {
    // ".", ".." or the root: the folder the name stands for, named from its
    // own parent.
    const auto full = resolved(name);
    if (!full) return std::nullopt;
    // `realpath` of ".." may give "/home/u", split into folder "/home/" and name "u"; the root
    // gives folder "/" and an empty name.
    const size_t cut = full->rfind('/');
    folder = full->substr(0, cut + 1);
    last = full->substr(cut + 1);
  } else {
    const std::string parent = parent_of(name);
    folder = resolved(parent.empty() ? "." : parent);
    if (!folder) return std::nullopt;
    // A name without a folder is resolved against ".", and the folder always ends in a slash.
    if (folder->back() != '/') *folder += '/';
  }
  NativeEntry entry;
  entry.folder = *folder;
  entry.name = last;
  entry.attributes = attributes_for(S_ISDIR(info.st_mode), !read_only(info), last);
  return entry;
}

}  // namespace kv::posix
