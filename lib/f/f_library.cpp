// The `f` table: files.
#include "host/openers.h"
#include "host/registry.h"
#include "lib/f/f_functions.h"

namespace kv {
namespace {

const NativeFunction kFileFunctions[] = {
    {nullptr, nullptr},
};

}  // namespace

void open_f(lua_State* L) { register_table(L, "f", kFileFunctions); }

}  // namespace kv
