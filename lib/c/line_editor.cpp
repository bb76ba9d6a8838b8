#include "lib/c/line_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/c/console_state.h"
#include "lib/c/text_output.h"
#include "lib/keyboard.h"
#include "platform/key_codes.h"

namespace kv {

using namespace keys;

void write_spaces(int count) {
  ConsoleState& state = console_state();
  for (int i = 0; i < count; ++i) state.output->write_console(" ", 1);
  place_cursor();
}

namespace {

// Where the characters of the text's first `length` bytes begin: in a text
// that reads as UTF-8 a sequence is one character, else each byte is one.
std::vector<int> character_starts(const char* text, int length) {
  const TextEncoding encoding(text, static_cast<size_t>(length));
  std::vector<int> starts;
  for (int at = 0; at < length;) {
    starts.push_back(at);
    at += static_cast<int>(character_bytes(text + at, static_cast<size_t>(length - at)));
  }
  return starts;
}

}  // namespace

void edit_line(char* buffer, Attribute attribute, int size, int width) {
  const ConsoleState& state = console_state();
  const int room = state.last_column - state.column;
  const int limit = size - 1;
  // The initial text is cut at the limit, before a character that would not
  // fit whole (the bytes of a UTF-8 sequence are never parted).
  int cut = limit;
  const int whole = static_cast<int>(std::strlen(buffer));
  if (whole > limit)
    for (const int start : character_starts(buffer, whole))
      if (start <= limit) cut = start;
  buffer[cut] = 0;
  // A negative width gives an empty field.
  const int field_width = std::max(0, std::min(width - 1, room));
  const std::string initial_text = buffer;
  int length = static_cast<int>(std::strlen(buffer));

  for (bool editing = true; editing;) {
    place_cursor();
    write_spaces(field_width);
    // The field shows the text's last characters, one a cell.
    const std::vector<int> starts = character_starts(buffer, length);
    const int hidden = std::max(0, static_cast<int>(starts.size()) - field_width);
    const int first = hidden < static_cast<int>(starts.size()) ? starts[hidden] : length;
    const TextEncoding encoding(buffer, static_cast<size_t>(length));
    write_run(buffer + first, static_cast<size_t>(length - first), attribute, false);

    const int key = read_key();
    if (key == kEnter) {
      editing = false;
    } else if (key == kEsc || key == kCtrlC) {
      if (length > 0) {
        length = 0;
      } else {
        buffer[length++] = static_cast<char>(kEsc);
        editing = false;
      }
    } else if (key == kBackspace) {
      // The last character goes, all its bytes.
      if (length > 0) length = character_starts(buffer, length).back();
    } else if (key >= 32 && key <= 127) {
      if (length < limit) buffer[length++] = static_cast<char>(key);
    }
  }

  buffer[length] = 0;
  if (buffer[0] == kEsc) std::strcpy(buffer, initial_text.c_str());
}

}  // namespace kv
