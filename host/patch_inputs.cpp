#include "host/patch_inputs.h"

#include "lib/arguments.h"
#include "lib/f/file_access.h"
#include "lib/f/open_files.h"

namespace kv {
namespace {

// Registers a handle opened for reading, as `f.acc` does, so that `f.acc`
// closes it without cutting it.
int push_read_handle(lua_State* L, FileHandle file) {
  if (file == kInvalidHandle) return push_nil(L);
  handle_records().opened(file, false);
  push_whole(L, file);
  return 1;
}

}  // namespace

int open_shared_file(lua_State* L) {
  const char* name = check_name(L, 1);
  if (name == nullptr) return push_nil(L);
  return push_read_handle(L, files().open_shared(name));
}

int open_standard_input(lua_State* L) {
  bool terminal = false;
  const FileHandle input = files().open_standard_input(terminal);
  if (terminal) {
    lua_pushnil(L);
    lua_pushliteral(L, "terminal");
    return 2;
  }
  return push_read_handle(L, input);
}

}  // namespace kv
