// Names turned into Linux paths. A drive name keeps the Windows rules: each
// component spelled as it is stored, the exact name when it exists, otherwise
// the first entry (in case-insensitive order) whose name differs from it only
// in letter case. Any other name is a Linux name and is used as it is written.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/windows_names.h"

namespace kv::posix {

enum class LastComponent { kMustExist, kMayBeNew };

// The Linux path of `path`; nothing when a component is missing. With
// kMayBeNew a missing last component keeps the spelling given.
std::optional<std::string> linux_path(const WindowsPath& path, LastComponent last);

// The Linux path of a name used to open, examine, rename or delete: a drive
// name resolved as above, any other name as it is (nothing when it is empty).
std::optional<std::string> linux_path(const char* name, LastComponent last);

// The stored name in `folder` (a Linux path) of the entry `name`, which may
// hold wildcards; nothing when no entry matches. "." and ".." never match.
std::optional<std::string> stored_name(const std::string& folder, std::string_view name);

// A file whose owner may not write it is read-only, as a file with the
// read-only attribute is on Windows: for every user, root included.
bool read_only(const struct stat& info);

// The name of a path's last entry, trailing slashes aside; empty for ".",
// ".." and the root, which name a folder by another entry.
std::string_view entry_name(std::string_view path);

// The folder a path's last entry is in, trailing slashes aside: "/" for an
// entry of the root, empty for a name without a folder.
std::string parent_of(std::string path);

// `folder` and `name` joined with one slash.
std::string join(const std::string& folder, std::string_view name);

// The existing entry that a Linux name leads to, as the system resolves it:
// its folder as an absolute path without links, "." or "..", and its own name
// (a link keeps its name; "." and ".." give the folder they stand for).
std::optional<NativeEntry> native_entry(const char* name);

}  // namespace kv::posix
