// The native functions of the `f` table.
#pragma once

#include <lua.hpp>

namespace kv {

int f_chk(lua_State* L);
int f_pne(lua_State* L);
int f_ren(lua_State* L);
int f_del(lua_State* L);
int f_load(lua_State* L);
int f_save(lua_State* L);
int f_acc(lua_State* L);
int f_pos(lua_State* L);
int f_get(lua_State* L);
int f_set(lua_State* L);
int f_dlg(lua_State* L);

}  // namespace kv
