// The status line on Windows: console calls on standard error's console.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/console_text.h"
#include "platform/status_line.h"
#include "platform/win32/wide_text.h"

namespace kv {
namespace {

HANDLE error_handle() { return GetStdHandle(STD_ERROR_HANDLE); }

// The length of the line drawn last, which the next one covers with spaces.
volatile LONG drawn_length = 0;
// Set by on_interruption and called from on_control, which Windows runs on a thread of its own.
void (*interruption_cleanup)() = nullptr;

// A line that reads as UTF-8 (a name in it) goes out in UTF-16, each of its
// characters one character; other text keeps its bytes, as standard
// output's console shows them.
void write_console(HANDLE handle, const std::string& text) {
  DWORD written = 0;
  // Text that fails either check is written byte for byte with WriteConsoleA.
  const std::optional<std::wstring> wide =
      reads_as_utf8(text.data(), text.size()) ? wide_from_utf8(text) : std::nullopt;
  if (wide)
    WriteConsoleW(handle, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
  else
    WriteConsoleA(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

BOOL WINAPI on_control(DWORD event) {
  // Logoff and shutdown events skip the cleanup.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (interruption_cleanup != nullptr) interruption_cleanup();
  }
  return FALSE;  // the default handler then ends the process
}

}  // namespace

bool error_output_shows_status() {
  DWORD mode = 0;
  return GetConsoleMode(error_handle(), &mode) != 0;
}

bool status_colours_wanted() {
  char value[2];
  // The value itself is never read: any nonzero return, its length or the size it would need,
  // means the variable is set.
  return GetEnvironmentVariableA("NO_COLOR", value, sizeof value) == 0;
}

bool standard_output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool error_output_is_terminal() { return error_output_shows_status(); }

void write_error_lines(const std::string& text, int attribute, bool colour) {
  const HANDLE handle = error_handle();
  CONSOLE_SCREEN_BUFFER_INFO info;
  const bool coloured = colour && GetConsoleScreenBufferInfo(handle, &info);
  // Keeps the background bits and takes only the foreground from attribute, so background 0x10
  // with attribute 0x0E gives 0x1E.
  if (coloured) SetConsoleTextAttribute(handle, (info.wAttributes & 0xF0) | (attribute & 0x0F));
  write_console(handle, text);
  if (coloured) SetConsoleTextAttribute(handle, info.wAttributes);
}

int error_output_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // 80 columns when error output is no console.
  if (!GetConsoleScreenBufferInfo(error_handle(), &info)) return 80;
  // The visible window's width, not the buffer's: Left 0 and Right 119 give 120.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void draw_error_status(const std::string& text, bool colour) {
  const HANDLE handle = error_handle();
  std::string line = "\r" + text;
  const LONG length = static_cast<LONG>(text.size());
  // Pads with spaces over the tail of a longer previous line, so after 30 characters a
  // 12-character line gets 18 spaces.
  if (drawn_length > length) line.append(static_cast<size_t>(drawn_length - length), ' ');
  CONSOLE_SCREEN_BUFFER_INFO info;
  // An empty text only blanks the old line, so it is never coloured.
  const bool coloured = colour && !text.empty() && GetConsoleScreenBufferInfo(handle, &info);
  if (coloured) SetConsoleTextAttribute(handle, (info.wAttributes & 0xF0) | 11);
  write_console(handle, line);
  if (coloured) SetConsoleTextAttribute(handle, info.wAttributes);
  // Returns the cursor to the line start so that later output overwrites the status.
  write_console(handle, "\r");
  // Counts bytes of text, so a UTF-8 character of several bytes counts as several columns.
  drawn_length = length;
}

void erase_error_status_now() {
  const HANDLE handle = error_handle();
  const LONG length = drawn_length;
  // Nothing drawn, nothing written.
  if (length == 0) return;
  std::string line = "\r";
  line.append(static_cast<size_t>(length), ' ');
  line += '\r';
  write_console(handle, line);
  drawn_length = 0;
}

void erase_output_line_now() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  // Blanks from the cursor to the buffer's right edge in the current colours; the cursor does not
  // move.
  const DWORD count = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
  DWORD done = 0;
  FillConsoleOutputCharacterA(handle, ' ', count, info.dwCursorPosition, &done);
  FillConsoleOutputAttribute(handle, info.wAttributes, count, info.dwCursorPosition, &done);
}

int64_t steady_milliseconds() { return static_cast<int64_t>(GetTickCount64()); }

void on_interruption(void (*cleanup)()) {
  interruption_cleanup = cleanup;
  // The static makes SetConsoleCtrlHandler run once, so later calls only replace the cleanup.
  static const bool installed = SetConsoleCtrlHandler(on_control, TRUE) != 0;
  (void)installed;
}

}  // namespace kv
