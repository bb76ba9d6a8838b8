// A patch's check and writes, which lib/f/edit_writes does in file order a
// window at a time.
//
//   check(h, offsets, olds, news, count, reverse)  what the file holds at each edit of a
//                                patch, one byte an edit (see lib/f/edit_writes.h)
//   put(h, offsets, olds, news, count, reverse, size)  a patch's writes (see
//                                lib/f/edit_writes.h)
//   patching()                   the run patches a file: its status follows the file's
//                                outcome, also when the output cannot be written
#include "host/primitive_groups.h"
#include "host/runner.h"
#include "lib/f/edit_writes.h"
#include "platform/console.h"

namespace kv {
namespace {

int patching(lua_State*) {
  survive_closed_pipe();
  keep_status_when_output_fails();
  return 0;
}

}  // namespace

void add_write_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"check", check_edits}, {"put", write_edits}, {"patching", patching}, {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
