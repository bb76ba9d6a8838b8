/*
 * Reads keys through a replaceable keyboard, the standard one unless set, folding a 224 prefix
 * into the next code.
 */
#include "lib/keyboard.h"

namespace kv {
namespace {

Keyboard* active_keyboard = nullptr;

Keyboard& keyboard() { return active_keyboard != nullptr ? *active_keyboard : standard_keyboard(); }

}  // namespace

int read_key() {
  int code = keyboard().get_key_code();
  // 224 then 72 gives 57416.
  if (code == 224) code = 224 * 256 + keyboard().get_key_code();
  return code;
}

void use_keyboard(Keyboard* replacement) { active_keyboard = replacement; }

}  // namespace kv
