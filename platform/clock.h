// The system clock, as the C runtime's time() gives it.
#pragma once

#include <cstdint>

namespace kv {

// Seconds since 1970-01-01 00:00:00 UTC, or -1 when the clock cannot be read.
int64_t current_time();

}  // namespace kv
