// One key from the console keyboard, with the 224 prefix folded in.
#pragma once

#include "platform/keyboard.h"

namespace kv {

// 224 x 256 + second code for a key announced by 224; any other code as it
// comes (a function key's 0 prefix is returned alone, its second code next time).
int read_key();

// Replaces the keyboard that read_key reads (tests feed keys this way);
// nullptr goes back to the standard keyboard.
void use_keyboard(Keyboard* keyboard);

}  // namespace kv
