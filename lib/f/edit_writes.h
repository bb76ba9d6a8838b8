// The patch step's writes: every edit's bytes at its offset, in one call.
// Handed to the tool script alone, never part of the `f` table.
#pragma once

#include <lua.hpp>

namespace kv {

// write_edits(handle, offsets, pieces, first, last): writes pieces[i] at the
// 0-based offsets[i] for i = first..last, in order, leaving the position
// where it was. Every piece must lie inside the file. True when all were
// written; nil at the first failure (the close then still flushes what went
// out).
int write_edits(lua_State* L);

}  // namespace kv
