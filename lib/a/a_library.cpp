// The `a` table: text, numbers, time and the keyboard.
#include "host/openers.h"
#include "host/registry.h"
#include "lib/a/a_functions.h"

namespace kv {
namespace {

const NativeFunction kUtilityFunctions[] = {
    {"key", a_key}, {"dly", a_dly}, {"msg", a_msg}, {"utc", a_utc}, {"clk", a_clk},
    {"lyr", a_lyr}, {"tab", a_tab}, {"str", a_str}, {"raw", a_raw}, {"hex", a_hex},
    {"div", a_div}, {"bit", a_bit}, {"int", a_int}, {"num", a_num}, {nullptr, nullptr},
};

}  // namespace

void open_a(lua_State* L) { register_table(L, "a", kUtilityFunctions); }

}  // namespace kv
