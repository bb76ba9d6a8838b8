// Hexadecimal digits of patch text: found and turned into bytes many at a
// time where the processor allows, as reading a large patch is mostly this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// The value of a hexadecimal digit (either case); -1 for any other byte.
int hex_digit_value(unsigned char c);

inline bool is_hex_digit(unsigned char c) { return hex_digit_value(c) >= 0; }

// The first position from `p` on, up to `end`, that holds no hexadecimal digit.
size_t skip_hex_digits(const unsigned char* text, size_t p, size_t end);

// The bytes of the digits in [first, stop), all of them hexadecimal digits,
// paired from the end: with an odd count the first digit makes a byte by
// itself. Writes (stop - first + 1) / 2 bytes to `out`.
void decode_hex_digits(const unsigned char* text, size_t first, size_t stop, char* out);

}  // namespace kv
