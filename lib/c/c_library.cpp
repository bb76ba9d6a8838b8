// The `c` table: the console.
#include "host/openers.h"
#include "host/registry.h"
#include "lib/c/c_functions.h"
#include "lib/c/console_state.h"

namespace kv {
namespace {

// Name and function pairs for register_table, ended by a null pair.
const NativeFunction kConsoleFunctions[] = {
    {"cls", c_cls}, {"pos", c_pos}, {"set", c_set}, {"get", c_get},
    {"att", c_att}, {"cmd", c_cmd}, {"cur", c_cur}, {"bar", c_bar},
    {nullptr, nullptr},
};

}  // namespace

void open_c(lua_State* L) {
  register_table(L, "c", kConsoleFunctions);
  // Registers the table first, then resets the shared console state on the standard console.
  open_console(standard_console());
}

}  // namespace kv
