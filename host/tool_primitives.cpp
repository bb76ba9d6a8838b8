// The table of native helpers that the tool script receives as its main
// chunk's argument, gathered from one file per job:
//
//   host/scan_primitives.cpp     differ, agree, runs, tally, skip
//   host/reader_primitives.cpp   plain, lines
//   host/write_primitives.cpp    check, put, patching, create
//   host/console_primitives.cpp  progress, tell, pager, interrupt
//   host/name_primitives.cpp     kind, share, input
//   host/proof_primitives.cpp    hasher, hash, hash_rest, digest, edit_sum, edits_sum,
//                                edit_bytes
//
// and `version`, the program's version as the build names it ("2.0").
#include "host/tool_primitives.h"

#include "host/primitive_groups.h"

namespace kv {

int push_tool_primitives(lua_State* L) {
  // The tool's data are a patch's edits, kept for the whole run, and large
  // pieces of text that die young: a generational collector passes over the
  // edits once they are old instead of in every cycle.
  lua_gc(L, LUA_GCGEN, 0, 0);
  lua_newtable(L);
  add_scan_primitives(L);
  add_reader_primitives(L);
  add_write_primitives(L);
  add_console_primitives(L);
  add_name_primitives(L);
  add_proof_primitives(L);
  lua_pushliteral(L, KELVADOR_VERSION);
  lua_setfield(L, -2, "version");
  return 1;
}

}  // namespace kv
