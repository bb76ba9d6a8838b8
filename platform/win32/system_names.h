// Names as the wide functions of Windows take them.
#pragma once

#include <optional>
#include <string>

#include "platform/windows_names.h"

namespace kv {

// The wide name under which the system reaches exactly the entry that the
// UTF-8 name `name` leads to by the program's own rules: a drive name with a
// separator after its colon in the \\?\ form, which the system takes
// literally, its "." and ".." resolved and its separators made single
// backslashes first; its last component without trailing dots and spaces
// (as Windows reads a name) unless an entry is stored with them, as a short
// name or a listing may lead to one. Any other name (a relative one, "C:",
// a network name, one already in the \\?\ form, a device name) as it is.
// Nothing for text that is no valid UTF-8, or a search that can find
// nothing.
std::optional<std::wstring> system_name(const char* name, NameUse use = NameUse::kName);

// Whether a name names a device (CON, NUL, COM1, also nul.txt or C:\t\NUL):
// the system's full name for it is then \\.\NAME. Told by the text alone, so
// that no device is opened to find out.
bool names_device(const std::wstring& name);

}  // namespace kv
