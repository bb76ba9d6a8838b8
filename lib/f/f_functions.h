// The native functions of the `f` table.
#pragma once

#include <lua.hpp>

namespace kv {}  // namespace kv
