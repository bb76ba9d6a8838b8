// The named-table registration every library opener uses.
#pragma once

#include <lua.hpp>

namespace kv {

// One entry of a native function list; a null name ends the list.
using NativeFunction = luaL_Reg;

// Creates a table holding the list's functions under their names, in list
// order, and sets it as the global `name`, replacing any earlier value.
void register_table(lua_State* L, const char* name, const NativeFunction* list);

}  // namespace kv
