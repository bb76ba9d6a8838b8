// The tool script's ways to open a patch file, handed to it with the other
// helpers of host/tool_primitives.h. Each gives a handle of the `f` table,
// read with `f.get` and closed with `f.acc`.
#pragma once

#include <lua.hpp>

namespace kv {

// share(name): the existing file opened for reading under a shared lock, so
// that parallel runs can read one patch file (and check one file) at once,
// while an exclusive open (a file being patched) keeps them out; nil when it
// cannot be opened.
int open_shared_file(lua_State* L);

// input(): standard input, read in binary; nil and "terminal" when it is a
// terminal, where nobody would type a patch; nil alone when it is closed.
int open_standard_input(lua_State* L);

}  // namespace kv
