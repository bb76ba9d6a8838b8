// What names lead to, and the ways a patch is opened.
//
//   share(name), input()         a patch file's handle, opened for reading under a shared lock,
//                                or on standard input (see host/patch_inputs.h)
//   kind(name)                   what a name leads to, without opening it: "file" and its size
//                                (also 2 GiB or more), "folder", "other" (a device, a pipe, a
//                                socket, a /proc file), "network" (on Windows, a name on another
//                                machine, never taken), or nil when it leads to nothing
#include <cstdint>

#include "host/patch_inputs.h"
#include "host/primitive_groups.h"
#include "lib/arguments.h"
#include "lib/f/file_access.h"

namespace kv {
namespace {

int kind(lua_State* L) {
  const char* name = check_name(L, 1);
  if (name == nullptr) return push_nil(L);
  int64_t size = 0;
  switch (files().entry_kind(name, size)) {
    case EntryKind::kFile:
      lua_pushliteral(L, "file");
      push_whole(L, size);
      return 2;
    case EntryKind::kFolder:
      lua_pushliteral(L, "folder");
      return 1;
    case EntryKind::kOther:
      lua_pushliteral(L, "other");
      return 1;
    case EntryKind::kNetwork:
      lua_pushliteral(L, "network");
      return 1;
    case EntryKind::kNothing:
      break;
  }
  return push_nil(L);
}

}  // namespace

void add_name_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {{"kind", kind},
                                        {"share", open_shared_file},
                                        {"input", open_standard_input},
                                        {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
