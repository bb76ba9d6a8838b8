// The native functions of the `a` table.
#pragma once

#include <lua.hpp>

namespace kv {

int a_key(lua_State* L);

}  // namespace kv
