// UTF-8 inside, UTF-16 for the system's wide functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The UTF-16 form of UTF-8 text; nothing when the text is no valid UTF-8.
std::optional<std::wstring> wide_from_utf8(std::string_view text);

// Text to show (a title, a message, a filter list): UTF-8 when it is valid
// UTF-8, otherwise read in the ANSI code page, as the A functions read it.
std::wstring wide_for_display(std::string_view text);

// The UTF-8 form of UTF-16 text; nothing when it holds half of a surrogate
// pair, which UTF-8 cannot carry.
std::optional<std::string> utf8_from_wide(std::wstring_view text);

}  // namespace kv
