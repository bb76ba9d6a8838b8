// Native helpers that only the embedded tool script receives, as the argument
// of its main chunk: scripts run by kelvador-lua get nothing, and the global
// environment is the same for both.
#pragma once

#include <lua.hpp>

namespace kv {

// Pushes the table of helpers (`differ`, `agree`, `runs`, `skip`, `put`, `kind`); returns 1.
int push_tool_primitives(lua_State* L);

}  // namespace kv
