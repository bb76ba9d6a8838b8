// a.hex, a.raw, a.tab and a.str: byte strings to and from hexadecimal text,
// cut into pieces and joined. Every byte value passes, the zero byte included.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/a/a_functions.h"
#include "lib/arguments.h"

namespace kv {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// a-f are folded to A-F by taking 0x20 off every byte from 0x60 to 0x7F.
int hex_digit_value(char ch) {
  unsigned char byte = static_cast<unsigned char>(ch);
  if (byte >= 0x60 && byte <= 0x7F) byte -= 0x20;
  const void* found = std::memchr(kHexDigits, byte, 16);  // not strchr: it would find the 0
  return found != nullptr ? static_cast<int>(static_cast<const char*>(found) - kHexDigits) : -1;
}

// The first byte of an optional separator argument; absent or empty gives 0.
char separator_byte(lua_State* L, int arg) {
  if (is_absent(L, arg)) return '\0';
  size_t length = 0;
  const char* text = check_string(L, arg, &length);
  return length > 0 ? text[0] : '\0';
}

struct Pieces {
  const char* text;
  const size_t* starts;  // piece i runs from starts[i] to the separator before starts[i + 1]
  size_t count;
};

// Runs protected, so that a memory error while the table is built cannot
// leave the working blocks of a.tab allocated.
int store_pieces(lua_State* L) {
  const Pieces* pieces = static_cast<const Pieces*>(lua_touserdata(L, 1));
  lua_createtable(L, static_cast<int>(std::min<size_t>(pieces->count, INT32_MAX)), 0);
  for (size_t i = 0; i < pieces->count; ++i) {
    // A piece ends at its separator only: zero bytes inside it are kept.
    const size_t start = pieces->starts[i];
    lua_pushlstring(L, pieces->text + start, pieces->starts[i + 1] - 1 - start);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

}  // namespace

int a_hex(lua_State* L) {
  size_t length = 0;
  const char* bytes = check_string(L, 1, &length);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    luaL_addchar(&buffer, kHexDigits[byte >> 4]);
    luaL_addchar(&buffer, kHexDigits[byte & 15]);
  }
  luaL_pushresult(&buffer);
  return 1;
}

int a_raw(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  int previous = 0;
  size_t position = 0;
  for (; position < length; ++position) {
    const int digit = hex_digit_value(text[position]);
    if (digit < 0) break;
    // Digits pair up counted from the end of the whole text, so with an odd
    // length the first digit makes a byte by itself.
    if ((length - position) % 2 == 1)
      luaL_addchar(&buffer, static_cast<char>(previous * 16 + digit));
    previous = digit;
  }
  luaL_pushresult(&buffer);
  if (position == length) {
    push_whole(L, static_cast<int64_t>((length + 1) / 2));
  } else {
    push_whole(L, -static_cast<int64_t>((position + 1) / 2 + 1));
  }
  return 2;
}

int a_tab(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  const char separator = separator_byte(L, 2);

  const size_t count = static_cast<size_t>(std::count(text, text + length, separator));
  size_t* starts = static_cast<size_t*>(std::malloc((count + 1) * sizeof(size_t)));
  if (starts == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  starts[0] = 0;
  for (size_t i = 0, next = 1; i < length; ++i) {
    if (text[i] == separator) starts[next++] = i + 1;
  }

  // Start `count` follows the last separator: an unterminated tail is dropped.
  // The text stays on the stack as argument 1 while the table is built.
  Pieces pieces{text, starts, count};
  lua_pushcfunction(L, store_pieces);
  lua_pushlightuserdata(L, &pieces);
  const int status = lua_pcall(L, 1, 1, 0);
  std::free(starts);
  if (status != LUA_OK) lua_error(L);
  return 1;
}

int a_str(lua_State* L) {
  check_table(L, 1);
  // Absent or empty means no separator; "\0" is the zero byte, which a.tab's
  // default separator cuts back.
  size_t separator_length = 0;
  const char* separator_text = optional_string(L, 2, "", &separator_length);
  const bool has_separator = separator_length > 0;
  const char separator = has_separator ? separator_text[0] : '\0';
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  // Raw reads up to the first nil: entries after a gap are not seen.
  for (lua_Integer i = 1; lua_rawgeti(L, 1, i) != LUA_TNIL; ++i) {
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      // A number is turned into its text on the stack: the entry stays a number.
      lua_tolstring(L, -1, nullptr);
      luaL_addvalue(&buffer);
    } else {
      lua_pop(L, 1);  // tables, functions and the like add nothing
    }
    // The separator follows every element, the last one included.
    if (has_separator) luaL_addchar(&buffer, separator);
  }
  lua_pop(L, 1);  // the nil that ended the walk
  luaL_pushresult(&buffer);
  return 1;
}

}  // namespace kv
