// The checksum of a listing's edits, which its end line carries and the
// patch reader recomputes: FNV-1a over 64 bits, fed for each edit in order
// its offset as one word, its old bytes, its new bytes and its length as one
// word. Any one changed byte changes it; it is cheap on a million edits and
// simple enough for the tool script to compute the same value without the
// native helpers (script/shared.lua).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr uint64_t kEditSumStart = 0xCBF29CE484222325u;
inline constexpr uint64_t kEditSumPrime = 0x100000001B3u;

inline uint64_t edit_sum_word(uint64_t sum, uint64_t word) { return (sum ^ word) * kEditSumPrime; }

uint64_t edit_sum_bytes(uint64_t sum, const unsigned char* bytes, size_t count);

// One whole edit: offset, old bytes, new bytes (`count` each), length.
uint64_t edit_sum_edit(uint64_t sum, uint64_t offset, const unsigned char* old_bytes,
                       const unsigned char* new_bytes, size_t count);

}  // namespace kv
