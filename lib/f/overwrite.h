// The words `f.del` writes over a file before removing it.
#pragma once

#include <cstdint>

namespace kv {

// The xorshift32 generator with shifts 13, 17 and 5: the next word after `x`.
constexpr uint32_t next_overwrite_word(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// The words that cover a file of `size` bytes (not 0): the size divided by 4
// and rounded up.
constexpr uint64_t overwrite_word_count(uint64_t size) { return ((size - 1) >> 2) + 1; }

}  // namespace kv
