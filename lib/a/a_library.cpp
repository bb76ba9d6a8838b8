// The `a` table: text, numbers, time and the keyboard.
#include "host/openers.h"
#include "host/registry.h"
#include "lib/a/a_functions.h"

namespace kv {
namespace {

const NativeFunction kUtilityFunctions[] = {
    {"key", a_key},
    {nullptr, nullptr},
};

}  // namespace

void open_a(lua_State* L) { register_table(L, "a", kUtilityFunctions); }

}  // namespace kv
