/*
 * Feeds edits into a running FNV-1a sum; each call returns the sum that the next one takes, so a
 * whole listing chains on from kEditSumStart.
 */
#include "host/edit_checksum.h"

namespace kv {

uint64_t edit_sum_bytes(uint64_t sum, const unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) sum = (sum ^ bytes[i]) * kEditSumPrime;
  return sum;
}

uint64_t edit_sum_edit(uint64_t sum, uint64_t offset, const unsigned char* old_bytes,
                       const unsigned char* new_bytes, size_t count) {
  sum = edit_sum_word(sum, offset);
  sum = edit_sum_bytes(sum, old_bytes, count);
  sum = edit_sum_bytes(sum, new_bytes, count);
  return edit_sum_word(sum, count);
}

}  // namespace kv
