// Helpers for the patch reader's common case, where a pattern match per
// digit would cost most of the reading.
//
//   plain(text, p, ended, size, offsets, olds, news, n)  the patch reader's common case: the
//                                edits of plain digits, each on a line after the one before (a
//                                remark after the data passed with the rest of its line), as a
//                                listing writes them, from position p of the patch text on (see
//                                script/patch_reader.lua, NEXT_PLAIN_EDIT); each is checked
//                                against the file's size and kept at offsets/olds/news[n + 1...].
//                                Gives the position where the first text that is not such an
//                                edit starts, and the new count; nil, the line that refuses an
//                                edit and the position where its offset begins. Whatever it
//                                stops at is left to the script, also every edit that the
//                                script refuses as mistyped or cut.
//                                The edits may go into a list of `edits()` given in place of
//                                offsets (olds and news then nil)
//   edits()                      a new, empty compact list of a patch's edits
//                                (lib/f/patch_edits.h), which check and put take in place of
//                                the offsets table
//   keep(list, offset, old, new)  adds an edit to the list
//   columns(list)                three tables that read the list as the script reads a
//                                patch's edits: offsets, olds and news, each entry looked up
//                                when it is read
//   lines(text, i, j)            the count of line ends (LF, CR, or CR LF as one) from position
//                                i to j; a CR at j is left out when a LF follows it
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/primitive_groups.h"
#include "lib/arguments.h"
#include "lib/f/patch_edits.h"

namespace kv {
namespace {

// The patch reader's fast road (`plain` above): the same edits, in
// the same order, that the script's pattern NEXT_PLAIN_EDIT and its checks
// would keep, found without a pattern match per digit.
// The value of each hexadecimal digit by its byte; -1 for other bytes.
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

bool is_hex_digit(unsigned char c) { return kDigitValues.of[c] >= 0; }

int digit_value(unsigned char c) { return kDigitValues.of[c]; }

// The C locale's white space, as the script's %s.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A letter G to Z, either case: never a digit, and right after data a typo.
bool is_letter_past_f(unsigned char c) { return (c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z'); }

size_t skip_hex(const unsigned char* text, size_t p, size_t end) {
  while (p < end && is_hex_digit(text[p])) ++p;
  return p;
}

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
  for (size_t i = first; i < stop; ++i) value = value * 16 + digit_value(text[i]);
  return value;
}

// The bytes of the digits in [first, stop), paired from the end: with an odd
// count the first digit makes a byte by itself.
void digit_bytes(const unsigned char* text, size_t first, size_t stop, std::string& scratch) {
  const size_t count = stop - first;
  scratch.resize((count + 1) / 2);
  size_t out = 0;
  size_t i = first;
  if (count % 2 == 1) scratch[out++] = static_cast<char>(digit_value(text[i++]));
  for (; i < stop; i += 2)
    scratch[out++] = static_cast<char>(digit_value(text[i]) * 16 + digit_value(text[i + 1]));
}

int plain_edits(lua_State* L) {
  size_t length = 0;
  const auto* text = reinterpret_cast<const unsigned char*>(check_string(L, 1, &length));
  size_t p = static_cast<size_t>(std::max<int64_t>(check_int64(L, 2), 1) - 1);
  const bool ended = lua_toboolean(L, 3) != 0;
  const int64_t size = check_int64(L, 4);
  PatchEdits* list = to_patch_edits(L, 5);
  if (list == nullptr) {
    check_table(L, 5);
    check_table(L, 6);
    check_table(L, 7);
  }
  int64_t n = check_int64(L, 8);
  std::string old_bytes;
  std::string new_bytes;
  while (p < length && (text[p] == '\r' || text[p] == '\n')) {
    size_t q = p;
    while (q < length && (text[q] == '\r' || text[q] == '\n')) ++q;
    while (q < length && (text[q] == ' ' || text[q] == '\t')) ++q;
    const size_t o1 = q;
    const size_t o2 = skip_hex(text, o1, length);
    if (o2 - o1 < 8 || o2 >= length || text[o2] != ':') break;
    const size_t d1 = skip_space(text, o2 + 1, length);
    if (d1 == o2 + 1) break;
    const size_t d2 = skip_hex(text, d1, length);
    if (d2 == d1) break;
    const size_t e1 = skip_space(text, d2, length);
    if (e1 == d2) break;
    const size_t e2 = skip_hex(text, e1, length);
    if (e2 == e1) break;
    // Data that reach the end of the text may go on in the next piece, and a
    // quote after them carries them on: both are the script's to read.
    if (e2 == length ? !ended : text[e2] == '"') break;
    // A letter or a colon right after the new data, and digit counts of
    // different parity, are the marks of a mistyped or cut edit: the script
    // refuses it with the line that says why.
    if (e2 < length && (is_letter_past_f(text[e2]) || text[e2] == ':')) break;
    if (((d2 - d1) ^ (e2 - e1)) & 1) break;
    const int64_t offset = offset_value(text, o1, o2);
    const auto old_length = static_cast<int64_t>((d2 - d1 + 1) / 2);
    if (old_length != static_cast<int64_t>((e2 - e1 + 1) / 2)) {
      lua_pushnil(L);
      lua_pushliteral(L, "Patch edit data length does not match!\n");
      push_whole(L, static_cast<int64_t>(o1) + 1);
      return 3;
    }
    if (old_length > size - offset) {
      lua_pushnil(L);
      lua_pushliteral(L, "Patch edit data goes past end of file!\n");
      push_whole(L, static_cast<int64_t>(o1) + 1);
      return 3;
    }
    ++n;
    digit_bytes(text, d1, d2, old_bytes);
    digit_bytes(text, e1, e2, new_bytes);
    if (list != nullptr) {
      list->add(offset, old_bytes.data(), new_bytes.data(), old_bytes.size());
    } else {
      lua_pushinteger(L, offset);
      lua_rawseti(L, 5, n);
      lua_pushlstring(L, old_bytes.data(), old_bytes.size());
      lua_rawseti(L, 6, n);
      lua_pushlstring(L, new_bytes.data(), new_bytes.size());
      lua_rawseti(L, 7, n);
    }
    // The rest of the line is a remark, as a listing with text writes one:
    // passed when the line ends within the text, else left to the script.
    size_t end = e2;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    p = end < length ? end : e2;
    if (end == length) break;
  }
  push_whole(L, static_cast<int64_t>(p) + 1);
  push_whole(L, n);
  return 2;
}

int new_edits(lua_State* L) {
  push_patch_edits(L);
  return 1;
}

PatchEdits& check_edits_list(lua_State* L, int index) {
  PatchEdits* list = to_patch_edits(L, index);
  if (list == nullptr) luaL_typeerror(L, index, "edit list");
  return *list;
}

int keep_edit(lua_State* L) {
  PatchEdits& list = check_edits_list(L, 1);
  const int64_t offset = check_int64(L, 2);
  size_t old_length = 0;
  size_t new_length = 0;
  const char* old_bytes = check_string(L, 3, &old_length);
  const char* new_bytes = check_string(L, 4, &new_length);
  if (old_length != new_length) luaL_argerror(L, 4, "not the old data's length");
  list.add(offset, old_bytes, new_bytes, old_length);
  return 0;
}

// The __index of a column: upvalue 1 is the list, upvalue 2 the column
// (0 offsets, 1 olds, 2 news).
int column_entry(lua_State* L) {
  const PatchEdits& list = check_edits_list(L, lua_upvalueindex(1));
  const lua_Integer column = lua_tointeger(L, lua_upvalueindex(2));
  int is_integer = 0;
  const lua_Integer i = lua_tointegerx(L, 2, &is_integer);
  if (!is_integer || i < 1 || i > list.count()) return push_nil(L);
  if (column == 0) {
    push_whole(L, list.offset(i));
  } else {
    lua_pushlstring(L, column == 1 ? list.old_bytes(i) : list.new_bytes(i), list.length(i));
  }
  return 1;
}

int edit_columns(lua_State* L) {
  check_edits_list(L, 1);
  for (int column = 0; column < 3; ++column) {
    lua_createtable(L, 0, 0);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, 1);
    lua_pushinteger(L, column);
    lua_pushcclosure(L, column_entry, 2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
  }
  return 3;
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

int line_ends(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  const int64_t first = std::max<int64_t>(check_int64(L, 2), 1);
  const int64_t last = std::min<int64_t>(check_int64(L, 3), static_cast<int64_t>(length));
  if (last < first) {
    push_whole(L, 0);
    return 1;
  }
  // A LF always counts; a CR only when no LF follows it (past j too).
  const char* end = text + length;
  int64_t count = 0;
  for_each_byte('\n', text + first - 1, text + last, [&](const char*) { ++count; });
  for_each_byte('\r', text + first - 1, text + last, [&](const char* cr) {
    if (!(cr + 1 < end && cr[1] == '\n')) ++count;
  });
  push_whole(L, count);
  return 1;
}

}  // namespace

void add_reader_primitives(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"plain", plain_edits}, {"edits", new_edits}, {"keep", keep_edit},
      {"columns", edit_columns}, {"lines", line_ends}, {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
