// The `f` table: files.
#include "host/openers.h"
#include "host/registry.h"
#include "lib/f/f_functions.h"

namespace kv {
namespace {

// Each entry pairs the name a script uses under `f` with its native function; the final null pair
// closes the list.
const NativeFunction kFileFunctions[] = {
    {"chk", f_chk},   {"pne", f_pne},   {"ren", f_ren},     {"del", f_del},
    {"load", f_load}, {"save", f_save}, {"acc", f_acc},     {"pos", f_pos},
    {"get", f_get},   {"set", f_set},   {"dlg", f_dlg},     {nullptr, nullptr},
};

}  // namespace

void open_f(lua_State* L) { register_table(L, "f", kFileFunctions); }

}  // namespace kv
