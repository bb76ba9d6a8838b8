// Windows names turned into Linux paths, each component spelled as it is
// stored: the exact name when it exists, otherwise the first entry (in
// case-insensitive order) whose name differs from it only in letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/windows_names.h"

namespace kv::posix {

enum class LastComponent { kMustExist, kMayBeNew };

// The Linux path of `path`; nothing when a component is missing. With
// kMayBeNew a missing last component keeps the spelling given.
std::optional<std::string> linux_path(const WindowsPath& path, LastComponent last);

// The Linux path of a Windows name used to open, examine, rename or delete.
std::optional<std::string> linux_path(const char* name, LastComponent last);

// The stored name in `folder` (a Linux path) of the entry `name`, which may
// hold wildcards; nothing when no entry matches. "." and ".." never match.
std::optional<std::string> stored_name(const std::string& folder, std::string_view name);

// `folder` and `name` joined with one slash.
std::string join(const std::string& folder, std::string_view name);

}  // namespace kv::posix
