#include <windows.h>

#include "platform/console.h"
#include "platform/delay.h"

namespace kv {

void sleep_milliseconds(int32_t milliseconds) {
  // Sleep takes an unsigned count in which -1 waits for ever: a negative
  // delay does not pause at all.
  if (milliseconds <= 0) return;
  standard_console().flush();
  Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace kv
