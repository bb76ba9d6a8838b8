// The console behind the standard output handle, as the `c` library sees it.
//
// Each call stands for one Windows console call and reports whether it
// succeeded. When standard output is not a console, every console-only call
// fails and only write_file reaches the output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Character attribute: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity;
// bits 4 to 7 the same for the background.
using Attribute = uint16_t;

struct ScreenBufferInfo {  // the fields of CONSOLE_SCREEN_BUFFER_INFO that are used
  int16_t width = 0;
  int16_t height = 0;
  int16_t cursor_column = 0;
  int16_t cursor_row = 0;
  Attribute attributes = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // GetFileType(output) == FILE_TYPE_DISK.
  virtual bool is_disk_file() = 0;
  // GetConsoleScreenBufferInfo.
  virtual bool read_screen_buffer_info(ScreenBufferInfo& info) = 0;
  // SetConsoleTextAttribute: the attribute of text the console writes from now on.
  virtual bool set_text_attribute(Attribute attribute) = 0;
  // WriteConsoleOutputAttribute for one cell.
  virtual bool paint_cell(Attribute attribute, int column, int row) = 0;
  // WriteConsoleA: console only, with the console's processing of control bytes.
  virtual bool write_console(const char* bytes, size_t length) = 0;
  // How the console shows the text of write_console and write_file from now
  // on: with `utf8`, a UTF-8 sequence is one character in one cell (on
  // Windows the text goes out through WriteConsoleW); otherwise, as before,
  // each byte is one (its glyph in the console's code page). Output that is
  // no console receives the bytes unchanged either way.
  virtual void set_utf8_text(bool utf8) { (void)utf8; }
  // WriteFile on the output handle: the bytes as they are, whatever the output is.
  virtual bool write_file(const char* bytes, size_t length) = 0;
  // SetConsoleCursorPosition.
  virtual bool set_cursor_position(int column, int row) = 0;
  // ScrollConsoleScreenBufferA of rows 1..last_row, columns 0..last_column, one
  // row up to row 0; the freed bottom row becomes spaces in `fill`.
  virtual bool scroll_up(int last_column, int last_row, Attribute fill) = 0;
  // ReadConsoleOutputCharacterA of one cell.
  virtual bool read_character(int column, int row, char& character) = 0;
  // SetConsoleCursorInfo.
  virtual bool set_cursor_info(int size_percent, bool visible) = 0;
  // SetConsoleTitleA.
  virtual bool set_title(const char* title) = 0;
  // Sends what is buffered for the output on to it.
  virtual void flush() = 0;
  // A native function that wrote has returned: whatever a console would
  // show by now must be seen on a screen; a file or a pipe may wait.
  virtual void show() = 0;
};

// The console of this process's standard output; the backend is chosen by the build.
Console& standard_console();

// Sends whatever is still buffered on to standard output. False when any byte
// of this process's output could not be written (a full disk, a closed pipe),
// so that the caller can say so where it can still be seen.
bool finish_standard_output();

// From now on a reader of a pipe that goes away makes the next write fail
// (then finish_standard_output says so) instead of ending the process, as it
// does by default on Linux.
void survive_closed_pipe();

}  // namespace kv
