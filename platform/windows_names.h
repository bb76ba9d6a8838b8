// Windows file names on a system without drives: how a name is split, which
// names are refused, and how names are compared and matched, as Windows does
// it (letter case ignored).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A drive name's components below drive C's root, which is the root of the
// file system.
struct WindowsPath {
  std::vector<std::string> components;
  bool trailing_separator = false;  // the name can only be a folder
  // The last component as it was given, when it lost trailing dots or spaces
  // (empty otherwise): an entry stored under exactly that name is the one
  // the name leads to, as that name can reach no other.
  std::string last_as_given;
};

enum class NameUse {
  // Opening, examining, renaming, deleting: no wildcards anywhere.
  kName,
  // A directory search: wildcards only in the last component; a trailing
  // separator and a bare root find nothing.
  kSearch,
};

// A letter and a colon: a name that keeps the Windows rules wherever it is
// used. On Linux every other name is the system's own.
bool is_drive_name(std::string_view text);

// The drive name `text` with its "." and ".." components resolved in the
// text, as Windows resolves a full path name before it looks anything up:
// "." is dropped and ".." takes away the component before it, never going
// above the drive's root ("C:\..\x" is "C:\x"); a separator at the end stays.
// Only where the name holds such a component are its separators rewritten,
// as single backslashes. Any other text comes back as it is.
std::string resolve_dot_components(std::string_view text);

// Splits the drive name `text` into its components, "." and ".." resolved as
// above. Gives nothing for a name that cannot be found: no drive name, a
// drive other than C, a drive letter not followed by a separator ("C:name"),
// or a wildcard where `use` allows
// none. "C:" alone names the root. As Windows
// does, the last component loses its trailing dots and spaces ("a.bin. "
// names a.bin) unless a separator follows it or it holds a wildcard; but
// where an entry is stored with them ("a.bin." itself, which a short name or
// a listing may lead to), `last_as_given` names it first.
std::optional<WindowsPath> parse_windows_path(std::string_view text, NameUse use);

bool has_wildcard(std::string_view name);

// Names compared with ASCII letters folded to lower case; other bytes as they are.
bool same_name_ignoring_case(std::string_view a, std::string_view b);
// The order in which matches are taken: case-insensitive, ties by the bytes.
bool name_comes_before(std::string_view a, std::string_view b);
// * matches any run of characters (also none), ? exactly one; case ignored.
bool wildcard_matches(std::string_view pattern, std::string_view name);

// 0x10 for a folder, 0x20 for anything else, plus 0x01 when the owner may not
// write it and 0x02 when its name begins with a dot.
uint32_t attributes_for(bool folder, bool owner_may_write, std::string_view name);

}  // namespace kv
