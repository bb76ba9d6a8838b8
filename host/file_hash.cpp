/*
 * Wraps one streaming XXH3 128-bit state. The constructor creates and resets it, add and add_zeros
 * feed bytes in order, and digest turns the current hash into text. The class owns the state and
 * frees it on destruction.
 */
#include "host/file_hash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kv {
namespace {

XXH3_state_t* state_of(void* state) { return static_cast<XXH3_state_t*>(state); }

}  // namespace

FileHash::FileHash() : state_(XXH3_createState()) { XXH3_128bits_reset(state_of(state_)); }

FileHash::~FileHash() { XXH3_freeState(state_of(state_)); }

void FileHash::add(const void* bytes, size_t count) {
  XXH3_128bits_update(state_of(state_), bytes, count);
}

void FileHash::add_zeros(int64_t count) {
  // Feeding zeros 64 KiB at a time gives the same hash as feeding them one by one, because XXH3
  // hashes the stream regardless of how it is split.
  static const unsigned char kZeros[1 << 16] = {};
  while (count > 0) {
    const size_t piece = count < static_cast<int64_t>(sizeof kZeros) ? static_cast<size_t>(count)
                                                                     : sizeof kZeros;
    add(kZeros, piece);
    count -= static_cast<int64_t>(piece);
  }
}

std::string FileHash::digest() const {
  XXH128_canonical_t canonical;
  // The canonical form holds the hash's bytes in big-endian order, the order xxhsum prints them
  // in.
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_of(state_)));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : canonical.digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace kv
