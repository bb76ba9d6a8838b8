// A patch's check and writes, which lib/f/edit_writes does in file order a
// window at a time.
//
//   check(h, offsets, olds, news, count, reverse)  what the file holds at each edit of a
//                                patch, one byte an edit (see lib/f/edit_writes.h)
//   put(h, offsets, olds, news, count, reverse, size)  a patch's writes (see
//                                lib/f/edit_writes.h)
//   patching()                   the run patches a file: its status follows the file's
//                                outcome, also when the output cannot be written
//   create(name)                 a new file's handle, for reading and writing as `f.acc(name, 1)`
//                                gives one, or nil; a file that has the name already is never
//                                opened or replaced, also when it appears at the same moment
#include "host/primitive_groups.h"
#include "host/runner.h"
#include "lib/arguments.h"
#include "lib/f/edit_writes.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"
#include "platform/console.h"

namespace kv {
namespace {

int create(lua_State* L) {
  const char* name = check_name(L, 1);
  if (name == nullptr) return push_nil(L);
  const FileHandle file =
      files().create_file(name, FileAccess::kReadWrite, Disposition::kCreateNew);
  if (file == kInvalidHandle) return push_nil(L);
  handle_records().opened(file, true);
  push_whole(L, file);
  return 1;
}

int patching(lua_State*) {
  survive_closed_pipe();
  keep_status_when_output_fails();
  return 0;
}

}  // namespace

void add_write_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"check", check_edits},
                                        {"put", write_edits},
                                        {"patching", patching},
                                        {"create", create},
                                        {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
