#include <time.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/delay.h"

namespace kv {

void sleep_milliseconds(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // The pause comes after what was written is on screen.
  standard_console().flush();
  timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace kv
