/*
 * Keeps the one console-state record behind the `c` functions, and the operations that read and
 * move its cursor, scroll, clear and show output. open_console resets the record, reads the buffer
 * info, and marks the output as redirected when it is a disk file or when the probe does not read
 * back its "X". Later cursor moves and scrolls are then skipped for redirected output.
 * TextEncoding sets the UTF-8 flag for the lifetime of one text and clears it when destroyed.
 */
#include "lib/c/console_state.h"

#include <cstdlib>

#include "platform/console_text.h"

namespace kv {
namespace {

ConsoleState state;
void (*before_output_hook)() = nullptr;

// Gives the console back the colour it had when the library was opened.
void restore_console_at_exit() {
  state.output->set_text_attribute(state.saved_attribute);
  state.output->paint_cell(state.saved_attribute, 0, state.last_row);
}

// Shows "X" at the cursor and reads it back: only a real console returns it.
bool probe_is_console() {
  char seen = 0;
  state.output->write_console("X", 1);
  // Reads back at the cursor position that refresh_cursor left in the state; the "\b \b" that
  // follows erases the probe character.
  bool is_console = state.output->read_character(state.column, state.row, seen) && seen == 'X';
  state.output->write_console("\b \b", 3);
  return is_console;
}

}  // namespace

ConsoleState& console_state() { return state; }

TextEncoding::TextEncoding(const char* text, size_t length) {
  state.utf8_text = reads_as_utf8(text, length);
  state.output->set_utf8_text(state.utf8_text);
}

TextEncoding::~TextEncoding() {
  state.utf8_text = false;
  state.output->set_utf8_text(false);
}


void open_console(Console& output) {
  state = ConsoleState{};
  state.output = &output;
  refresh_cursor();
  state.redirected = output.is_disk_file() ? 1 : 0;
  // The colour the console had when opened becomes the default for text and fill, and is restored
  // at exit.
  state.saved_attribute = state.buffer_info.attributes;
  state.text_attribute = state.saved_attribute;
  state.fill_attribute = state.saved_attribute;
  state.last_column = static_cast<uint8_t>(state.buffer_info.width - 1);
  state.last_row = static_cast<uint8_t>(state.buffer_info.height - 1);
  // A disk file skips the probe, since it is already marked as redirected.
  if (!state.redirected && !probe_is_console()) state.redirected = 1;
  // A static local registers the exit hook only on the first open; later opens only reset the
  // state.
  static const bool hook_registered = std::atexit(restore_console_at_exit) == 0;
  (void)hook_registered;
}

void refresh_cursor() {
  state.output->read_screen_buffer_info(state.buffer_info);
  state.column = static_cast<uint8_t>(state.buffer_info.cursor_column);
  state.row = static_cast<uint8_t>(state.buffer_info.cursor_row);
}

void place_cursor() {
  if (!state.redirected) state.output->set_cursor_position(state.column, state.row);
}

void scroll_up(Attribute attribute) {
  if (!state.redirected) state.output->scroll_up(state.last_column, state.last_row, attribute);
}

void clear_screen() {
  // As many scrolls as rows: one fewer would leave the bottom row's text on top.
  for (int i = 0; i <= state.last_row; ++i) scroll_up(state.fill_attribute);
  // After a clear, the cursor is at the top-left cell.
  state.row = 0;
  state.column = 0;
  place_cursor();
}

void show_output() { state.output->show(); }

void set_before_output(void (*hook)()) { before_output_hook = hook; }

void before_output() {
  if (before_output_hook != nullptr) before_output_hook();
}

}  // namespace kv
