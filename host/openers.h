// The library openers, in the order the runner calls them.
#pragma once

#include <lua.hpp>

namespace kv {

void open_a(lua_State* L);
void open_c(lua_State* L);
void open_f(lua_State* L);
void open_string(lua_State* L);

// Runs the four openers in the order a, c, f, string library.
void open_libraries(lua_State* L);

}  // namespace kv
