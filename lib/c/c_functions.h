// The native functions of the `c` table.
#pragma once

#include <lua.hpp>

namespace kv {

int c_cls(lua_State* L);
int c_pos(lua_State* L);
int c_set(lua_State* L);
int c_get(lua_State* L);
int c_att(lua_State* L);
int c_cmd(lua_State* L);
int c_cur(lua_State* L);
int c_bar(lua_State* L);

}  // namespace kv
