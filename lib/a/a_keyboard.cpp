// a.key: one key press.
#include "lib/a/a_functions.h"
#include "lib/arguments.h"
#include "lib/keyboard.h"

namespace kv {

int a_key(lua_State* L) {
  push_whole(L, read_key());
  return 1;
}

}  // namespace kv
