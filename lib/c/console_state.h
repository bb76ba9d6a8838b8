// The one console-state record shared by every `c` function, and the
// operations on it that several functions use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console.h"
#include "platform/console_text.h"

namespace kv {

struct ConsoleState {
  Console* output = nullptr;
  Attribute saved_attribute = 0;  // given back to the console at process exit
  Attribute text_attribute = 0;   // painted onto text from c.set and c.get
  Attribute fill_attribute = 0;   // blank rows from scrolling and clearing
  ScreenBufferInfo buffer_info;   // the last successful read
  uint8_t redirected = 0;
  // Whether the text being written reads whole as UTF-8: its sequences are
  // then one character, one cell each.
  bool utf8_text = false;
  // Positions are kept in 8 bits: the library serves buffers of up to 256 x 256.
  uint8_t last_column = 0;
  uint8_t last_row = 0;
  uint8_t column = 0;
  uint8_t row = 0;
};

ConsoleState& console_state();

// For the life of one text written: whether it reads whole as UTF-8, for the
// library's cell count and for the console.
class TextEncoding {
 public:
  TextEncoding(const char* text, size_t length);
  TextEncoding(const TextEncoding&) = delete;
  TextEncoding& operator=(const TextEncoding&) = delete;
  ~TextEncoding();
};

// The bytes of the character at `text` in the text being written.
inline size_t character_bytes(const char* text, size_t length) {
  return console_state().utf8_text ? character_length(text, length) : 1;
}

// Reads the console, probes it, and registers the exit hook; once per process.
void open_console(Console& output);

void refresh_cursor();
void place_cursor();
void scroll_up(Attribute attribute);
void clear_screen();
// A host's hook, called before c.set or c.cls changes what the console
// shows: a line the host drew there for a while is taken away first.
void set_before_output(void (*hook)());
void before_output();

// Called as a function that wrote returns: a terminal shows it all now, as a
// console would have shown each write.
void show_output();

}  // namespace kv
