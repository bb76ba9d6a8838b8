// The native functions of the `a` table.
#pragma once

#include <lua.hpp>

namespace kv {

int a_key(lua_State* L);
int a_dly(lua_State* L);
int a_msg(lua_State* L);
int a_utc(lua_State* L);
int a_clk(lua_State* L);
int a_lyr(lua_State* L);
int a_tab(lua_State* L);
int a_str(lua_State* L);
int a_raw(lua_State* L);
int a_hex(lua_State* L);
int a_div(lua_State* L);
int a_bit(lua_State* L);
int a_int(lua_State* L);
int a_num(lua_State* L);

}  // namespace kv
