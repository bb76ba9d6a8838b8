/*
 * Hands the `f` functions one file interface, the standard files unless a replacement is set, and
 * reads their name arguments.
 */
#include "lib/f/file_access.h"

#include <cstring>

#include "lib/arguments.h"

namespace kv {
namespace {

Files* active_files = nullptr;

}  // namespace

Files& files() { return active_files != nullptr ? *active_files : standard_files(); }

void use_files(Files* replacement) { active_files = replacement; }

const char* check_name(lua_State* L, int arg) {
  size_t length = 0;
  const char* name = check_string(L, arg, &length);
  // Searching all `length` bytes catches a zero byte inside the name.
  return std::memchr(name, 0, length) == nullptr ? name : nullptr;
}

}  // namespace kv
