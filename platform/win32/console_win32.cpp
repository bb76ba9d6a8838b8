// Standard output on Windows: the console calls themselves on the standard
// output handle. When the handle is no console (a file, a pipe, a device),
// every console call fails by itself and only WriteFile reaches the output;
// those bytes are then kept and written in blocks, as one WriteFile per run
// would make a long listing crawl.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/win32/wide_text.h"

// The C runtime splits the command line without expanding wildcards.
extern "C" {
int _dowildcard = 0;
}

namespace kv {
namespace {

// The programs' own lines on standard error end with a line feed alone, as
// their standard output lines do and as on Linux; the C runtime's text mode
// would put a carriage return before each. Set before main, for every line.
const bool standard_error_binary = _setmode(_fileno(stderr), _O_BINARY) != -1;

// The library keeps positions in 8 bits. A screen buffer larger than 256
// cells on a side (a modern console keeps thousands of rows) is served
// through its window instead: positions are taken from the window's corner.
constexpr int kLargestSide = 256;

class Win32Console final : public Console {
 public:
  Win32Console() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    buffered_ = GetConsoleMode(output_, &mode) == 0;
  }

  // Output that is no console is asked nothing of a console: each such call
  // fails here at once, where the system would take a round trip to find out
  // (under Wine a call to its server, on every line of a listing).

  bool is_disk_file() override { return GetFileType(output_) == FILE_TYPE_DISK; }

  bool read_screen_buffer_info(ScreenBufferInfo& info) override {
    CONSOLE_SCREEN_BUFFER_INFO raw;
    if (buffered_ || !GetConsoleScreenBufferInfo(output_, &raw)) return false;
    const Side across = side(raw.dwSize.X, raw.srWindow.Left, raw.srWindow.Right);
    const Side down = side(raw.dwSize.Y, raw.srWindow.Top, raw.srWindow.Bottom);
    origin_ = {static_cast<SHORT>(across.origin), static_cast<SHORT>(down.origin)};
    info.width = static_cast<int16_t>(across.length);
    info.height = static_cast<int16_t>(down.length);
    info.cursor_column = static_cast<int16_t>(
        std::clamp(raw.dwCursorPosition.X - across.origin, 0, across.length - 1));
    info.cursor_row =
        static_cast<int16_t>(std::clamp(raw.dwCursorPosition.Y - down.origin, 0, down.length - 1));
    info.attributes = raw.wAttributes;
    if (!first_read_done_) {
      first_read_done_ = true;
      first_attributes_ = raw.wAttributes;
    }
    return true;
  }

  // The colour the console had before the program wrote anything.
  bool first_attributes(Attribute& attributes) const {
    attributes = first_attributes_;
    return first_read_done_;
  }

  bool set_text_attribute(Attribute attribute) override {
    return !buffered_ && SetConsoleTextAttribute(output_, attribute) != 0;
  }

  bool paint_cell(Attribute attribute, int column, int row) override {
    DWORD painted = 0;
    return !buffered_ &&
           WriteConsoleOutputAttribute(output_, &attribute, 1, at(column, row), &painted) != 0;
  }

  bool write_console(const char* bytes, size_t length) override {
    if (buffered_) return false;
    if (utf8_text_) return write_wide(bytes, length);
    DWORD written = 0;
    return WriteConsoleA(output_, bytes, static_cast<DWORD>(length), &written, nullptr) != 0;
  }

  // Text that reads as UTF-8 reaches a console in UTF-16, so that each of
  // its characters is one character there; other text keeps its bytes, each
  // shown in the console's code page.
  void set_utf8_text(bool utf8) override { utf8_text_ = utf8; }

  bool write_file(const char* bytes, size_t length) override {
    if (!buffered_) return utf8_text_ ? write_wide(bytes, length) : write_through(bytes, length);
    pending_.append(bytes, length);
    if (pending_.size() >= kBlockSize) flush();
    return true;
  }

  bool set_cursor_position(int column, int row) override {
    return !buffered_ && SetConsoleCursorPosition(output_, at(column, row)) != 0;
  }

  bool scroll_up(int last_column, int last_row, Attribute fill) override {
    if (buffered_) return false;
    const COORD corner = at(0, 0);
    const SMALL_RECT moved{corner.X, static_cast<SHORT>(corner.Y + 1),
                           static_cast<SHORT>(corner.X + last_column),
                           static_cast<SHORT>(corner.Y + last_row)};
    CHAR_INFO blank;
    blank.Char.AsciiChar = ' ';
    blank.Attributes = fill;
    return ScrollConsoleScreenBufferA(output_, &moved, nullptr, corner, &blank) != 0;
  }

  bool read_character(int column, int row, char& character) override {
    DWORD read = 0;
    return !buffered_ &&
           ReadConsoleOutputCharacterA(output_, &character, 1, at(column, row), &read) != 0 &&
           read == 1;
  }

  bool set_cursor_info(int size_percent, bool visible) override {
    const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(size_percent), visible ? TRUE : FALSE};
    return !buffered_ && SetConsoleCursorInfo(output_, &info) != 0;
  }

  bool set_title(const char* title) override {
    return SetConsoleTitleW(wide_for_display(title).c_str()) != 0;
  }

  void flush() override {
    if (pending_.empty()) return;
    write_through(pending_.data(), pending_.size());
    pending_.clear();
  }

  // A console shows every write at once; a file or a pipe gets blocks.
  void show() override {}

  bool output_failed() const { return output_failed_; }

  // From now on a closed pipe is a failed write to report, not the end.
  void survive_closed_pipe() { survive_closed_pipe_ = true; }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;
  static constexpr UINT kClosedPipeStatus = 141;

  struct Side {
    int origin;
    int length;
  };

  // The whole buffer along one side when it fits the library, else the window.
  static Side side(SHORT buffer, SHORT window_first, SHORT window_last) {
    if (buffer <= kLargestSide) return {0, buffer};
    return {window_first, std::min(window_last - window_first + 1, kLargestSide)};
  }

  COORD at(int column, int row) const {
    return {static_cast<SHORT>(origin_.X + column), static_cast<SHORT>(origin_.Y + row)};
  }

  // WriteConsoleW of the text's UTF-16 form; the library never splits a
  // sequence between two writes.
  bool write_wide(const char* bytes, size_t length) {
    const std::optional<std::wstring> wide = wide_from_utf8(std::string_view(bytes, length));
    if (!wide) return write_through(bytes, length);
    DWORD written = 0;
    return WriteConsoleW(output_, wide->data(), static_cast<DWORD>(wide->size()), &written,
                         nullptr) != 0;
  }

  // WriteFile moves the bytes as they are: no carriage return is ever added.
  bool write_through(const char* bytes, size_t length) {
    while (length > 0) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
      if (!WriteFile(output_, bytes, piece, &written, nullptr) || written == 0) {
        // A pipe whose reader has gone ends the program at once, quietly,
        // as a closed pipe ends the Linux build: nobody reads what would
        // follow. The status is the one a shell shows for the Linux build.
        const DWORD error = GetLastError();
        // (Windows says ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED.)
        if (!survive_closed_pipe_ && (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
                                      error == ERROR_PIPE_NOT_CONNECTED))
          TerminateProcess(GetCurrentProcess(), kClosedPipeStatus);
        output_failed_ = true;
        return false;
      }
      bytes += written;
      length -= written;
    }
    return true;
  }

  HANDLE output_;
  bool buffered_ = false;
  bool utf8_text_ = false;
  bool output_failed_ = false;
  bool survive_closed_pipe_ = false;
  bool first_read_done_ = false;
  Attribute first_attributes_ = 0;
  COORD origin_{0, 0};
  std::string pending_;
};

Win32Console* the_console = nullptr;

void flush_at_exit() { the_console->flush(); }

// Ctrl+C or Ctrl+Break outside a key read, or a closed window, ends the
// process without its exit hooks: the console gets its colour back here, and
// the system's own handler then ends the process.
BOOL WINAPI restore_colour_on_break(DWORD) {
  Attribute attributes = 0;
  if (the_console->first_attributes(attributes)) the_console->set_text_attribute(attributes);
  return FALSE;
}

}  // namespace

Console& standard_console() {
  if (the_console == nullptr) {
    the_console = new Win32Console;
    // Registered before the library's own exit hook, so it runs after it.
    std::atexit(flush_at_exit);
    SetConsoleCtrlHandler(restore_colour_on_break, TRUE);
  }
  return *the_console;
}

bool finish_standard_output() {
  if (the_console == nullptr) return true;
  the_console->flush();
  return !the_console->output_failed();
}

void survive_closed_pipe() { static_cast<Win32Console&>(standard_console()).survive_closed_pipe(); }

}  // namespace kv
