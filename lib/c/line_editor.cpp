#include "lib/c/line_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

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

void edit_line(char* buffer, Attribute attribute, int size, int width) {
  const ConsoleState& state = console_state();
  const int room = state.last_column - state.column;
  const int limit = size - 1;
  buffer[limit] = 0;
  // A negative width gives an empty field.
  const int field_width = std::max(0, std::min(width - 1, room));
  const std::string initial_text = buffer;
  int length = static_cast<int>(std::strlen(buffer));

  for (bool editing = true; editing;) {
    place_cursor();
    write_spaces(field_width);
    const int shown = std::min(length, field_width);
    write_run(buffer + length - shown, static_cast<size_t>(shown), attribute, false);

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
      if (length > 0) --length;
    } else if (key >= 32 && key <= 127) {
      if (length < limit) buffer[length++] = static_cast<char>(key);
    }
  }

  buffer[length] = 0;
  if (buffer[0] == kEsc) std::strcpy(buffer, initial_text.c_str());
}

}  // namespace kv
