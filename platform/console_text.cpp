/*
 * Splits byte text into console characters. sequence_length checks one UTF-8 sequence, and
 * reads_as_utf8 decides whether a whole text is UTF-8. cell_count, terminal_columns and
 * fit_columns then step through the text with character_length when it is UTF-8, or one byte at a
 * time when it is not. sequence_code_point and drawn_wide turn a multibyte character into one or
 * two terminal columns.
 */
#include "platform/console_text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kv {
namespace {

bool continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

size_t sequence_length(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = bytes[0];
  size_t size = 0;
  // The second byte's range excludes overlong forms (E0, F0), surrogates
  // (ED) and code points past U+10FFFF (F4).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  // The length test comes first, so bytes[1] is never read past the end. For C3 A9 the byte A9
  // lies in 80..BF, giving 2. For E0 80 the byte 80 lies below A0, an overlong form, giving 1.
  if (length < size || bytes[1] < low || bytes[1] > high) return 1;
  for (size_t i = 2; i < size; ++i)
    if (!continuation(bytes[i])) return 1;
  return size;
}

bool reads_as_utf8(const char* text, size_t length) {
  for (size_t at = 0; at < length;) {
    // Bytes below 0x80, all a listing holds, pass without a look at
    // sequences, eight at a time: every text written is read here first.
    uint64_t word = 0;
    // The check is skipped unless eight bytes remain. The memcpy avoids an unaligned read, and the
    // mask tests the top bit of each byte.
    if (length - at >= sizeof word) {
      std::memcpy(&word, text + at, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        at += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t size = character_length(text + at, length - at);
    // A byte from 0x80 up that starts no well-formed sequence makes the whole text read byte by
    // byte.
    if (size == 1) return false;
    at += size;
  }
  return true;
}

char32_t sequence_code_point(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  static constexpr unsigned char kLeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code = bytes[0] & kLeadBits[length < 5 ? length : 0];
  // Each continuation byte adds six bits: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
  // 0xE9.
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (bytes[i] & 0x3Fu);
  return code;
}

size_t cell_count(const char* text, size_t length) {
  // Outside UTF-8, every byte is its own cell.
  if (!reads_as_utf8(text, length)) return length;
  size_t cells = 0;
  for (size_t at = 0; at < length; ++cells) at += character_length(text + at, length - at);
  return cells;
}

namespace {

// The bytes and the terminal columns of the character at `at`.
size_t character_at(const char* text, size_t length, bool utf8, size_t& columns) {
  const size_t size = utf8 ? character_length(text, length) : 1;
  // A single byte always takes one column; only a decoded sequence can be wide.
  columns = size > 1 && drawn_wide(sequence_code_point(text, size)) ? 2 : 1;
  return size;
}

}  // namespace

size_t terminal_columns(const char* text, size_t length) {
  const bool utf8 = reads_as_utf8(text, length);
  size_t total = 0;
  for (size_t at = 0, columns = 0; at < length; total += columns)
    at += character_at(text + at, length - at, utf8, columns);
  return total;
}

std::string fit_columns(const std::string& text, size_t columns, bool from_end) {
  const bool utf8 = reads_as_utf8(text.data(), text.size());
  std::vector<size_t> starts, widths;
  // starts and widths hold each character's first byte and its columns, in the same order.
  for (size_t at = 0, width = 0; at < text.size(); widths.push_back(width)) {
    starts.push_back(at);
    at += character_at(text.data() + at, text.size() - at, utf8, width);
  }
  size_t used = 0, count = 0;
  const size_t total = starts.size();
  while (count < total) {
    const size_t next = widths[from_end ? total - 1 - count : count];
    // The loop stops at the first character that would overflow, so no character is cut. A wide
    // character with one column left is dropped, and the result falls a column short.
    if (used + next > columns) break;
    used += next;
    ++count;
  }
  // The last count characters begin at starts[total - count]. When every character fits, the whole
  // text is kept.
  if (from_end) return text.substr(count == total ? 0 : starts[total - count]);
  return text.substr(0, count == total ? text.size() : starts[count]);
}

bool drawn_wide(char32_t code) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},  {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},  {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},  {0xFF00, 0xFF60},
      {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
      {0x30000, 0x3FFFD}};
  // A linear scan; each range includes both of its ends.
  for (const Range& range : kWide)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

}  // namespace kv
