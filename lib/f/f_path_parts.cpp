// f.pne: checks that a full path names an existing file or folder and writes
// its parts into the caller's table.
#include "lib/arguments.h"
#include "lib/f/f_functions.h"
#include "lib/f/file_access.h"
#include "lib/f/path_parts.h"

namespace kv {
namespace {

// Cleared at the start of every call, so nothing carries over between calls.
PathParts path_parts;

void store(lua_State* L, const char* key, std::string_view value) {
  lua_pushstring(L, key);
  lua_pushlstring(L, value.data(), value.size());
  lua_rawset(L, 1);
}

}  // namespace

int f_pne(lua_State* L) {
  check_table(L, 1);
  size_t length = 0;
  const char* path = check_string(L, 2, &length);
  const bool attribute_mode = optional_int32(L, 3, 0) != 0;
  const int64_t result = find_path_parts(files(), {path, length}, attribute_mode, path_parts);
  store(L, "lp", path_parts.long_form.folder());
  store(L, "ln", path_parts.long_form.name());
  store(L, "le", path_parts.long_form.extension());
  store(L, "sp", path_parts.short_form.folder());
  store(L, "sn", path_parts.short_form.name());
  store(L, "se", path_parts.short_form.extension());
  push_whole(L, result);
  return 1;
}

}  // namespace kv
