// a.dly and a.msg: a pause, and a message box.
#include "lib/a/a_functions.h"
#include "lib/arguments.h"
#include "platform/delay.h"
#include "platform/message_box.h"

namespace kv {

int a_dly(lua_State* L) {
  sleep_milliseconds(check_int32(L, 1));
  return 0;
}

int a_msg(lua_State* L) {
  const char* text = check_text_or_nil(L, 1);
  const char* caption = is_absent(L, 2) ? "" : check_text_or_nil(L, 2);
  const int32_t style = lua_isnoneornil(L, 3) ? 0 : check_int32(L, 3);
  push_whole(L, show_message_box(text, caption, style));
  return 1;
}

}  // namespace kv
