// c.get, c.cur, c.bar: the line editor, the cursor shape and the window title.
#include <algorithm>
#include <cstring>

#include "lib/arguments.h"
#include "lib/c/c_functions.h"
#include "lib/c/console_state.h"
#include "lib/c/line_editor.h"

namespace kv {
namespace {

// The longest text c.get edits, in bytes; the buffer holds one more for the zero.
constexpr int kLongestLine = 260;

}  // namespace

int c_get(lua_State* L) {
  const char* initial_text = check_string(L, 1);
  // For example, a limit of 300 becomes 260, and edit_line gets a size of 261.
  const int32_t limit = std::clamp(check_int32(L, 2), 0, kLongestLine);
  const int32_t width = optional_int32(L, 3, limit);
  char buffer[kLongestLine + 1] = {};
  std::strncpy(buffer, initial_text, kLongestLine);
  edit_line(buffer, console_state().text_attribute, limit + 1,
            width == INT32_MAX ? width : width + 1);
  show_output();
  lua_pushstring(L, buffer);
  return 1;
}

int c_cur(lua_State* L) {
  const int32_t size = check_int32(L, 1);
  console_state().output->set_cursor_info(std::clamp(size, 1, 99), size != 0);
  show_output();
  return 0;
}

int c_bar(lua_State* L) {
  const char* title = check_text_or_nil(L, 1);
  console_state().output->set_title(title);
  show_output();
  return 0;
}

}  // namespace kv
