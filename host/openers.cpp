/*
 * Runs the four library openers, one after another, on one state.
 */
#include "host/openers.h"

namespace kv {

void open_libraries(lua_State* L) {
  open_a(L);
  open_c(L);
  open_f(L);
  open_string(L);
}

}  // namespace kv
