#include "host/hex_digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {
namespace {

struct DigitValues {
  int8_t of[256];
  constexpr DigitValues() : of() {
    for (int c = 0; c < 256; ++c) of[c] = -1;
    for (int d = 0; d < 10; ++d) of['0' + d] = static_cast<int8_t>(d);
    for (int d = 0; d < 6; ++d) {
      of['A' + d] = static_cast<int8_t>(10 + d);
      of['a' + d] = static_cast<int8_t>(10 + d);
    }
  }
};
constexpr DigitValues kDigitValues;

#if defined(__SSE2__)
// A lane of 0xFF for each of the 16 bytes that is a hexadecimal digit: a
// digit less '0' is at most 9, and a letter with its lower-case bit set,
// less 'a', at most 5 (unsigned, so every other byte falls outside).
__m128i digit_lanes(__m128i bytes) {
  const __m128i decimal = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  return _mm_or_si128(is_decimal, is_letter);
}

// The values of 16 digits known to be hexadecimal: the low four bits, plus
// nine for a letter (bit 6 set: 'A' is 0x41, 'a' 0x61).
__m128i digit_values(__m128i digits) {
  const __m128i low = _mm_and_si128(digits, _mm_set1_epi8(0x0F));
  const __m128i letter = _mm_and_si128(_mm_srli_epi16(digits, 6), _mm_set1_epi8(1));
  return _mm_add_epi8(low, _mm_add_epi8(_mm_slli_epi16(letter, 3), letter));
}

// 16 digits as 8 bytes, one in each 16-bit lane: the first digit of a pair
// (the lane's low byte) is the high half of its byte.
__m128i pair_values(__m128i digits) {
  const __m128i values = digit_values(digits);
  const __m128i high = _mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4);
  return _mm_or_si128(high, _mm_srli_epi16(values, 8));
}
#endif

}  // namespace

int hex_digit_value(unsigned char c) { return kDigitValues.of[c]; }

size_t skip_hex_digits(const unsigned char* text, size_t p, size_t end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit_lanes(bytes)));
    if (digits != 0xFFFF) return p + static_cast<size_t>(__builtin_ctz(~digits));
    p += 16;
  }
#endif
  while (p < end && is_hex_digit(text[p])) ++p;
  return p;
}

void decode_hex_digits(const unsigned char* text, size_t first, size_t stop, char* out) {
  size_t i = first;
  if ((stop - first) % 2 == 1) *out++ = static_cast<char>(hex_digit_value(text[i++]));
#if defined(__SSE2__)
  for (; stop - i >= 32; i += 32, out += 16) {
    const __m128i one = pair_values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
    const __m128i two = pair_values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(one, two));
  }
#endif
  for (; i < stop; i += 2)
    *out++ = static_cast<char>(hex_digit_value(text[i]) * 16 + hex_digit_value(text[i + 1]));
}

}  // namespace kv
