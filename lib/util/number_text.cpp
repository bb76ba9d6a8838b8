#include "lib/util/number_text.h"

#include <cstring>

namespace kv {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A character's 1-based position here is its marker number. The letters sit
// at the base they select behind a slash: b 2, o 8, d 10, x 16.
constexpr char kMarkers[] = ",b+-_  o d     x";
constexpr int32_t kMarkerCount = 16;

int32_t clamp_base(int32_t base) { return base > 36 ? 36 : base < 2 ? 10 : base; }

// The caller never passes the zero byte: as a pattern it would be empty.
int32_t find_character(const char* table, int32_t n, char ch) {
  const char pattern[] = {ch, '\0'};
  return find_text(table, n, pattern);
}

int32_t text_length(const char* text, int32_t n) {
  int32_t length = 0;
  while (length < n && text[length] != '\0') ++length;
  return length;
}

}  // namespace

int32_t find_text(const char* text, int32_t n, const char* pattern) {
  const int32_t length = text_length(text, n);
  const size_t pattern_length = std::strlen(pattern);
  if (pattern_length == 0) return length < n ? length + 1 : 0;
  for (int32_t start = 0; static_cast<size_t>(length - start) >= pattern_length; ++start) {
    if (std::memcmp(text + start, pattern, pattern_length) == 0) return start + 1;
  }
  return 0;
}

int32_t fold_case(char* text, int32_t n, int upper) {
  const int32_t length = text_length(text, n);
  for (int32_t i = 0; i < length; ++i) {
    const char ch = text[i];
    if (upper != 0 && ch >= 'a' && ch <= 'z') text[i] = static_cast<char>(ch - 'a' + 'A');
    if (upper == 0 && ch >= 'A' && ch <= 'Z') text[i] = static_cast<char>(ch - 'A' + 'a');
  }
  return length;
}

int32_t parse_integer(char* text, int32_t n, uint32_t* value_out, int32_t* sign_out, int32_t base) {
  int32_t count = find_text(text, n, "") - 1;
  if (count < 0) count = n > 0 ? n - 1 : 0;
  fold_case(text, count, 1);

  uint32_t value = 0;
  bool digit_read = false;
  bool passed_32_bits = false;  // at any digit step, not only the last
  int32_t sign = 0;
  base = clamp_base(base);
  for (int32_t i = 0; i < count; ++i) {
    const char ch = text[i];
    const int32_t marker = find_character(kMarkers, kMarkerCount, ch);
    if (base == 0) {  // the character after a slash names the base
      base = marker;
      continue;
    }
    if (sign == 0 && (ch == '+' || ch == '-')) sign = ch == '+' ? 1 : -1;
    if (marker != 0) continue;
    if (ch == '/') {
      base = 0;
      // Upper-casing turned b, o, d, x into capitals; the table holds them lower-case.
      if (i + 1 < count) text[i + 1] = static_cast<char>(text[i + 1] | 0x20);
      continue;
    }
    const int32_t digit = find_character(kDigits, base, ch);
    if (digit == 0) {
      *value_out = value;
      return i + 1;
    }
    const uint64_t next = uint64_t{value} * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit - 1);
    passed_32_bits = passed_32_bits || next > UINT32_MAX;
    value = static_cast<uint32_t>(next);
    digit_read = true;
  }

  *sign_out = sign;
  if (sign < 0) value = 0u - value;
  *value_out = value;
  // A value that passed 32 bits in any step would be read wrapped, as if valid.
  if (!digit_read || passed_32_bits) return -1;
  if (value != 0 && sign != 0) {
    const bool negative = (value >> 31) != 0;
    return negative == (sign < 0) ? 0 : -1;
  }
  return 0;
}

int32_t format_integer(char* buffer, int32_t size, uint32_t value, int32_t sign, int32_t base) {
  if (size < 1) return 0;
  int32_t position = size - 1;
  std::memset(buffer, ' ', static_cast<size_t>(position));
  buffer[position] = '\0';

  const bool negative = sign != 0 && static_cast<int32_t>(value) < 0;
  uint32_t magnitude = negative ? 0u - value : value;
  const uint32_t radix = static_cast<uint32_t>(clamp_base(base));
  do {
    if (position == 0) return 0;
    buffer[--position] = kDigits[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (sign != 0 && value != 0 && position > 0) buffer[--position] = negative ? '-' : '+';
  return position;
}

void append_bounded(char* buffer, int32_t capacity, std::initializer_list<const char*> texts) {
  if (capacity < 1) return;
  int32_t left = capacity;
  char* end = buffer;
  while (left > 0 && *end != '\0') {
    ++end;
    --left;
  }
  for (const char* text : texts) {
    while (left > 0 && *text != '\0') {
      *end++ = *text++;
      --left;
    }
  }
  if (left > 0) {
    *end = '\0';
  } else {
    buffer[capacity - 1] = '\0';
  }
}

}  // namespace kv
