#include "lib/c/text_output.h"

#include <cstdint>

#include "lib/c/console_state.h"
#include "lib/keyboard.h"

namespace kv {
namespace {

bool ends_run(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == '\t' || byte == '\b';
}

// Moves the library cursor for a control byte the console handles itself.
void move_for_control_byte(ConsoleState& state, unsigned char byte) {
  switch (byte) {
    case '\n':
      state.column = 0;
      ++state.row;
      break;
    case '\t':
      state.column = static_cast<uint8_t>((state.column + 8) & ~7);
      break;
    case '\b':
      if (state.column != 0) --state.column;
      break;
    case '\r':
      state.column = 0;
      break;
  }
}

}  // namespace

void write_run(const char* bytes, size_t length, Attribute attribute, bool to_file) {
  ConsoleState& state = console_state();
  const uint8_t saved_column = state.column;
  const uint8_t saved_row = state.row;
  refresh_cursor();
  if (to_file) {
    state.output->write_file(bytes, length);
  } else if (!state.redirected) {
    state.output->write_console(bytes, length);
  }
  if (!state.redirected) {
    // A cell for each character: a UTF-8 sequence of a text that reads as
    // UTF-8 takes one, as any other byte.
    for (size_t i = 0; i < length; i += state.utf8_text ? character_length(bytes + i, length - i) : 1) {
      if (state.column > state.last_column) {
        state.column = 0;
        ++state.row;
      }
      state.output->paint_cell(attribute, state.column, state.row);
      ++state.column;
    }
  }
  state.column = saved_column;
  state.row = saved_row;
}

void write_byte(char byte) { console_state().output->write_file(&byte, 1); }

void write_text(const char* text, size_t text_length, Attribute attribute, bool paging) {
  ConsoleState& state = console_state();
  const auto* current = reinterpret_cast<const unsigned char*>(text);
  const auto* const end = current + text_length;
  // A file or a pipe has no page to wait at, and no one to press a key there.
  paging = paging && !state.redirected;
  const TextEncoding encoding(text, text_length);
  refresh_cursor();
  while (current != end) {
    if (state.row == state.last_row) {
      if (paging) {
        int key = read_key() & 0xFF;
        if (key == 3 || key == 27) return;
        clear_screen();
      } else {
        scroll_up(state.fill_attribute);
        --state.row;
      }
      place_cursor();
      continue;
    }

    // A run ends before a control byte or before the character that would
    // pass the row's end; a character is one cell, whatever its bytes (see
    // TextEncoding), and its bytes are never split between runs. Lengths are in bytes, columns
    // and words in cells.
    size_t length = 0;
    size_t cells = 0;
    size_t word = 0;
    size_t word_length = 0;
    while (current + length != end && !ends_run(current[length]) &&
           state.column + cells <= state.last_column) {
      // A byte below 0x80 is a character of its own in either reading: the
      // many lines of a listing are all such bytes, and a call for each of
      // them doubled the time of a long listing.
      const size_t size = current[length] < 0x80
                              ? 1
                              : character_bytes(reinterpret_cast<const char*>(current + length),
                                                static_cast<size_t>(end - (current + length)));
      ++word;
      word_length += size;
      if (current[length] == ' ') word = word_length = 0;
      length += size;
      ++cells;
    }

    if (length > 0) {
      state.column = static_cast<uint8_t>(state.column + cells);
      // Paging moves the last word of a full row to the next row, unless it
      // alone is wider than a row.
      if (paging && state.column > state.last_column && word <= state.last_column) {
        length -= word_length;
        state.column = static_cast<uint8_t>(state.column - word);
        // A run that is all one word (it began mid-row) would give back
        // everything and be scanned again for ever: start it on the next row.
        if (length == 0) {
          state.column = 0;
          ++state.row;
        }
      }
      if (length > 0) write_run(reinterpret_cast<const char*>(current), length, attribute, true);
      current += length;
    } else {
      move_for_control_byte(state, *current);
      write_byte(static_cast<char>(*current));
      ++current;
    }

    if (state.column > state.last_column) {
      state.column = 0;
      ++state.row;
    }
    place_cursor();
  }
}

}  // namespace kv
