// Suspends the thread (Sleep).
#pragma once

#include <cstdint>

namespace kv {

// Pauses for `milliseconds`; a negative count does not pause.
void sleep_milliseconds(int32_t milliseconds);

}  // namespace kv
