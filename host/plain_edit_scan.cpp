#include "host/plain_edit_scan.h"

#include <cstring>

#include "host/hex_digits.h"

namespace kv {
namespace {

// The C locale's white space, as the script's %s.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_line_break(unsigned char c) { return c == '\r' || c == '\n'; }

// A letter G to Z, either case: never a digit, and right after data a typo.
bool is_letter_past_f(unsigned char c) { return (c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z'); }

size_t skip_space(const unsigned char* text, size_t p, size_t end) {
  while (p < end && is_space(text[p])) ++p;
  return p;
}

// The offset of the digits in [first, stop), by value; sixteen or more that
// matter lie past the end of any file and give the largest integer.
int64_t offset_value(const unsigned char* text, size_t first, size_t stop) {
  while (first < stop && text[first] == '0') ++first;
  if (stop - first > 15) return INT64_MAX;
  int64_t value = 0;
  for (size_t i = first; i < stop; ++i) value = value * 16 + hex_digit_value(text[i]);
  return value;
}

// Calls `each` with every place of byte `c` in [from, to), found with memchr,
// which passes many bytes at a time.
template <typename Each>
void for_each_byte(char c, const char* from, const char* to, Each each) {
  while (from < to) {
    const auto* at = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
    if (at == nullptr) return;
    each(at);
    from = at + 1;
  }
}

}  // namespace

PlainRun scan_plain_edits(const unsigned char* text, size_t length, size_t p, bool ended,
                          bool whole_lines, int64_t size, PlainEditSink& sink) {
  PlainRun run;
  // Each step below that reaches the end of the text before it can tell
  // stops for more text, unless none follows.
  const PlainStop at_end = ended ? PlainStop::kOther : PlainStop::kMoreText;
  auto stop = [&](size_t where, PlainStop why) {
    run.stop = where;
    run.why = why;
    return run;
  };
  while (true) {
    if (p == length) return stop(p, at_end);
    if (!is_line_break(text[p])) return stop(p, PlainStop::kOther);
    size_t q = p;
    while (q < length && is_line_break(text[q])) ++q;
    while (q < length && (text[q] == ' ' || text[q] == '\t')) ++q;
    const size_t o1 = q;
    const size_t o2 = skip_hex_digits(text, o1, length);
    if (o2 == length) return stop(p, at_end);
    if (o2 - o1 < 8 || text[o2] != ':') return stop(p, PlainStop::kOther);
    const size_t d1 = skip_space(text, o2 + 1, length);
    if (d1 == length) return stop(p, at_end);
    if (d1 == o2 + 1) return stop(p, PlainStop::kOther);
    const size_t d2 = skip_hex_digits(text, d1, length);
    run.in_data = true;
    if (d2 == length) return stop(p, at_end);
    run.in_data = false;
    if (d2 == d1) return stop(p, PlainStop::kOther);
    const size_t e1 = skip_space(text, d2, length);
    if (e1 == length) return stop(p, at_end);
    if (e1 == d2) return stop(p, PlainStop::kOther);
    const size_t e2 = skip_hex_digits(text, e1, length);
    if (e2 == e1) return stop(p, PlainStop::kOther);
    // Data that reach the end of the text may go on in more of it, and a
    // quote after them carries them on: both are the script's to read.
    run.in_data = e2 == length;
    if (e2 == length ? !ended : text[e2] == '"') return stop(p, e2 == length ? at_end : PlainStop::kOther);
    run.in_data = false;
    // A letter or a colon right after the new data, and digit counts of
    // different parity, are the marks of a mistyped or cut edit: the script
    // refuses it with the line that says why.
    if (e2 < length && (is_letter_past_f(text[e2]) || text[e2] == ':')) return stop(p, PlainStop::kOther);
    if (((d2 - d1) ^ (e2 - e1)) & 1) return stop(p, PlainStop::kOther);
    const int64_t offset = offset_value(text, o1, o2);
    const size_t old_length = (d2 - d1 + 1) / 2;
    if (old_length != (e2 - e1 + 1) / 2 || static_cast<int64_t>(old_length) > size - offset) {
      run.refusal = old_length != (e2 - e1 + 1) / 2 ? "Patch edit data length does not match!\n"
                                                    : "Patch edit data goes past end of file!\n";
      run.refused_at = o1;
      return stop(p, PlainStop::kRefused);
    }
    // The rest of the line is a remark, as a listing with text writes one.
    const auto* line_end = static_cast<const unsigned char*>(std::memchr(text + e2, '\n', length - e2));
    const auto* return_end = static_cast<const unsigned char*>(
        std::memchr(text + e2, '\r', static_cast<size_t>((line_end ? line_end : text + length) - (text + e2))));
    if (return_end != nullptr) line_end = return_end;
    const size_t end = line_end ? static_cast<size_t>(line_end - text) : length;
    if (end == length && whole_lines && !ended) return stop(p, PlainStop::kMoreText);
    char* bytes = sink.room(offset, old_length);
    decode_hex_digits(text, d1, d2, bytes);
    decode_hex_digits(text, e1, e2, bytes + old_length);
    sink.kept();
    if (end == length) return stop(e2, PlainStop::kOther);
    p = end;
  }
}

int64_t count_line_ends(const char* from, const char* to, const char* end) {
  int64_t count = 0;
  for_each_byte('\n', from, to, [&](const char*) { ++count; });
  for_each_byte('\r', from, to, [&](const char* cr) {
    if (!(cr + 1 < end && cr[1] == '\n')) ++count;
  });
  return count;
}

}  // namespace kv
