// a.div and a.bit: integer division and 32-bit bitwise operations. a.div
// divides in 64 bits, so that a dividend past 32 bits is divided as it is
// rather than as a wrapped value.
#include <cstdint>

#include "lib/a/a_functions.h"
#include "lib/arguments.h"

namespace kv {

int a_div(lua_State* L) {
  const int64_t a = check_whole_int64(L, 1);
  const int64_t b = check_whole_int64(L, 2);
  const bool divisor_sign = !lua_isnoneornil(L, 3) && check_int32(L, 3) == 1;
  // Neither has a 64-bit quotient, and both would trap the processor.
  if (b == 0) raise_argument_error(L, 2, "division by zero");
  if (a == INT64_MIN && b == -1) raise_argument_error(L, 2, "quotient overflow");

  const int64_t quotient = a / b;  // truncated toward zero
  int64_t remainder = a - quotient * b;
  // Mode 1 gives the remainder the divisor's sign; the quotient stays truncated.
  if (divisor_sign && remainder != 0 && (a < 0) != (b < 0)) remainder += b;
  push_whole(L, quotient);
  push_whole(L, remainder);
  return 2;
}

int a_bit(lua_State* L) {
  const uint32_t x = check_low_32_bits(L, 1);
  size_t length = 0;
  const char* text = check_string(L, 2, &length);
  const uint32_t y = check_low_32_bits(L, 3);
  const char operation = length > 0 ? text[0] : '\0';

  const uint32_t shift = y & 31;
  uint32_t result = 0;
  switch (operation) {
    case '&':
      result = x & y;
      break;
    case '|':
      result = x | y;
      break;
    case '^':
      result = x ^ y;
      break;
    case '<':
      result = x << shift;
      break;
    case '>':
      result = static_cast<uint32_t>(static_cast<int32_t>(x) >> shift);
      break;  // arithmetic
    default:
      lua_pushnil(L);
      return 1;
  }
  push_whole(L, result);
  return 1;
}

}  // namespace kv
