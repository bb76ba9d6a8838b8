// a.int and a.num: integers to and from text in bases 2 to 36.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lib/a/a_functions.h"
#include "lib/arguments.h"
#include "lib/util/number_text.h"

namespace kv {

int a_int(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  const int32_t base = optional_int32(L, 2, 10);

  // The parse changes its text, so it works on a copy in engine memory.
  char* copy = static_cast<char*>(lua_newuserdatauv(L, length + 1, 0));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  const size_t size = length < INT32_MAX ? length + 1 : INT32_MAX;

  uint32_t value = 0;
  int32_t sign = 0;  // also what a bad character reports: the parse stops before the sign
  int32_t status = parse_integer(copy, static_cast<int32_t>(size), &value, &sign, base);
  // The parse ends at a zero byte; in a script's string that byte is a bad
  // character like any other, not the end of the number.
  const void* zero = std::memchr(text, '\0', length);
  if (zero != nullptr && status <= 0) {
    const size_t position = static_cast<size_t>(static_cast<const char*>(zero) - text) + 1;
    status = static_cast<int32_t>(std::min<size_t>(position, INT32_MAX));
    sign = 0;
  }

  if (status != 0) {
    lua_pushnil(L);
  } else if (sign != 0) {
    push_whole(L, static_cast<int32_t>(value));
  } else {
    push_whole(L, value);
  }
  push_whole(L, status);
  push_whole(L, sign);
  return 3;
}

int a_num(lua_State* L) {
  const uint32_t value = check_low_32_bits(L, 1);
  const int32_t base = optional_int32(L, 2, 10);
  const int32_t sign = optional_int32(L, 3, 0);

  char field[68];  // 32 binary digits and a sign, with room to spare
  const int32_t start = format_integer(field, sizeof field, value, sign, base);
  lua_pushstring(L, field + start);
  return 1;
}

}  // namespace kv
