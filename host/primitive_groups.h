// The groups of native helpers that host/tool_primitives.cpp gathers into the
// one table the tool script receives, a file for each job. Each adds its
// functions to the table on top of the stack.
#pragma once

#include <lua.hpp>

namespace kv {

class FileHash;

void add_scan_primitives(lua_State* L);     // differ, agree, runs, tally, skip: the listing, the map
void add_reader_primitives(lua_State* L);   // plain, lines: the patch reader
void add_write_primitives(lua_State* L);    // check, put, patching, create: a patch's check and writes
void add_console_primitives(lua_State* L);  // progress, tell, pager, interrupt
void add_name_primitives(lua_State* L);     // kind, share, input: names and patch inputs
void add_proof_primitives(lua_State* L);    // hasher, hash, hash_rest, digest, edit_sum, edits_sum, edit_bytes

// The hasher (see host/proof_primitives.cpp) at `arg`, or nullptr when it is nil or absent.
FileHash* optional_file_hash(lua_State* L, int arg);

}  // namespace kv
