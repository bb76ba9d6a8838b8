/*
 * Gives the current calendar time from std::time, widened to 64 bits.
 */
#include <ctime>

#include "platform/clock.h"

namespace kv {

// A failed std::time call gives -1, which is passed on unchanged.
int64_t current_time() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace kv
