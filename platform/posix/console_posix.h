// What the Linux console backend shares with the other terminal code.
#pragma once

#include "platform/terminal/terminal_console.h"

namespace kv {

// The console model when standard output is a terminal; nullptr otherwise.
TerminalConsole* standard_terminal_console();

}  // namespace kv
