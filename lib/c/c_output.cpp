// c.set, c.att, c.cmd, c.cls, c.pos: coloured output, clearing and the cursor.
#include <algorithm>

#include "lib/arguments.h"
#include "lib/c/c_functions.h"
#include "lib/c/console_state.h"
#include "lib/c/text_output.h"

namespace kv {
namespace {

Attribute colour_argument(lua_State* L, int arg) {
  // For example, 20 gives 15 and -3 gives 0.
  return static_cast<Attribute>(std::clamp(check_int32(L, arg), 0, 15));
}

}  // namespace

int c_set(lua_State* L) {
  size_t length = 0;
  const char* text = check_text_or_nil(L, 1, &length);
  // Any nonzero second argument turns paging on; when it is absent, paging is off.
  const bool paging = optional_int32(L, 2, 0) != 0;
  before_output();
  write_text(text, length, console_state().text_attribute, paging);
  show_output();
  return 0;
}

int c_att(lua_State* L) {
  console_state().text_attribute = colour_argument(L, 1);
  return 0;
}

int c_cmd(lua_State* L) {
  ConsoleState& state = console_state();
  state.fill_attribute = colour_argument(L, 1);
  // The console's own attribute changes too, so later writes that the library does not paint use
  // the fill colour.
  state.output->set_text_attribute(state.fill_attribute);
  show_output();
  return 0;
}

int c_cls(lua_State*) {
  ConsoleState& state = console_state();
  before_output();
  clear_screen();
  state.output->set_text_attribute(state.fill_attribute);
  show_output();
  return 0;
}

int c_pos(lua_State* L) {
  const int32_t x = optional_int32(L, 1, 0);
  const int32_t y = optional_int32(L, 2, 0);
  ConsoleState& state = console_state();
  // A position is set only when both coordinates are nonzero. c.pos(5, 3) puts the cursor at
  // column 4, row 2 (0-based), each clamped to the buffer's last cell.
  if (x != 0 && y != 0) {
    state.column = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{x} - 1, 0, state.last_column));
    state.row = static_cast<uint8_t>(std::clamp<int64_t>(int64_t{y} - 1, 0, state.last_row));
    place_cursor();
    show_output();
    return 0;
  }
  // Reads the console's real cursor position first, so the report follows any moves made outside
  // the library.
  refresh_cursor();
  push_whole(L, state.column + 1);
  push_whole(L, state.row + 1);
  push_whole(L, state.last_column + 1);
  push_whole(L, state.last_row + 1);
  return 4;
}

}  // namespace kv
