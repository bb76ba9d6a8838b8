// The number-text unit: the program's own integer parser and formatter, and
// the small text routines they are built on.
//
// A "text" here is a run of bytes that ends at its first zero byte, looked at
// within a given maximum length, so a routine never reads past that length
// even when no zero byte comes. Lengths, positions and results are 32-bit.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kv {

// 1-based position of the first occurrence of `pattern` within the text's
// first n bytes (up to its zero byte), or 0. The empty pattern finds the
// text's zero byte: its position when it lies within n bytes, else 0.
int32_t find_text(const char* text, int32_t n, const char* pattern);

// Upper-cases (upper != 0) or lower-cases the ASCII letters of the text, in
// place; other bytes stay. Returns the number of bytes looked at.
int32_t fold_case(char* text, int32_t n, int upper);

// Parses the integer in `text`, a working copy that is changed in place
// (upper-cased; the letter after a slash lower-cased). n is the size of the
// text with its zero byte; without a zero byte within n, n - 1 characters are
// parsed. Digits are those of `base` (2 to 36; outside, 36 or 10), markers
// (", + - _" and space) are skipped, the first + or - sets the sign wherever it
// stands, and a slash followed by b, o, d or x switches to base 2, 8, 10 or 16.
//
// value is the 32-bit word read, negated for a minus sign; sign is -1, +1 or
// 0 (no sign character). Returns 0 on success, -1 for no digit, a value that
// passed 32 bits at any digit step or one against the sign, or the 1-based position of
// the first character that is no digit, marker or slash; then `sign` is left
// as it was.
int32_t parse_integer(char* text, int32_t n, uint32_t* value, int32_t* sign, int32_t base);

// Writes `value` right-aligned into the first size - 1 bytes of `buffer`
// (spaces before it, a zero byte after it), in `base` (2 to 36; outside, 36
// or 10) with upper-case digits. A non-zero sign reads the value as signed and
// puts "-" or "+" before a non-zero value. Returns the offset of the first
// character written. 34 bytes hold any value in any base with its sign; a
// shorter field keeps the lowest digits. size must be at least 1.
int32_t format_integer(char* buffer, int32_t size, uint32_t value, int32_t sign, int32_t base);

// Appends the texts, in order, to the text already in `buffer`, never using
// more than `capacity` bytes: the result holds at most capacity - 1
// characters and always ends with a zero byte. A capacity below 1 writes
// nothing.
void append_bounded(char* buffer, int32_t capacity, std::initializer_list<const char*> texts);

}  // namespace kv
