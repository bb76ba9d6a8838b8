/*
 * Fills a new table from a list ended by a null name, then sets it as a global.
 */
#include "host/registry.h"

namespace kv {

void register_table(lua_State* L, const char* name, const NativeFunction* list) {
  lua_newtable(L);
  for (; list->name != nullptr; ++list) {
    lua_pushcfunction(L, list->func);
    lua_setfield(L, -2, list->name);
  }
  // Pops the table, leaving the stack as it was before the call.
  lua_setglobal(L, name);
}

}  // namespace kv
