/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls, each in two passes: one
 * measures the output, one fills a string of that size. The strict flags of the UTF conversions
 * make invalid input fail instead of being replaced.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace kv {

std::optional<std::wstring> wide_from_utf8(std::string_view text) {
  // Empty input is handled first because a zero-length conversion returns 0, which would read as
  // failure.
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), length);
  return wide;
}

std::wstring wide_for_display(std::string_view text) {
  if (std::optional<std::wstring> wide = wide_from_utf8(text)) return *wide;
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // Never fails: text that is not UTF-8 is read in the ANSI code page, and a failed measure gives
  // an empty string.
  std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::optional<std::string> utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace kv
