// The shared argument checks: conversions and the stock error text.
#include "lib/arguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/script_runner.h"

namespace kv {
namespace {

// In-range values drop their fraction toward zero, so -1.9 gives -1. Anything past the int32 range
// on either side, and NaN and infinity, give INT32_MIN, so 1e10 keeps none of its low bits.
TEST(Arguments, NumbersTruncateTowardZeroTo32Bits) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {
      {7.9, 7},
      {-1.9, -1},
      {-0.5, 0},
      {2147483647.9, 2147483647},
      {-2147483648.9, INT32_MIN},
      {2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1e10, INT32_MIN},
      {-1e300, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_to_int32(c.value), c.expected) << c.value;
}

TEST(Arguments, SixtyFourBitTruncationKeepsTheLow32Bits) {
  // The value becomes a 64-bit integer and only its low half is kept: 4294967297 is 2^32 + 1,
  // giving 1, while 2^31 leaves bit 31 set, which reads as INT32_MIN.
  EXPECT_EQ(low_32_bits_of_int64(4294967297.0), 1);
  EXPECT_EQ(low_32_bits_of_int64(2147483648.0), INT32_MIN);
  EXPECT_EQ(low_32_bits_of_int64(-1.5), -1);
  EXPECT_EQ(low_32_bits_of_int64(1e300), 0);  // INT64_MIN has zero low bits
}

// Echoes its first argument as check_string gives it, and the second as a number.
int echo(lua_State* L) {
  size_t length = 0;
  // The length travels beside the pointer into lua_pushlstring, so the zero byte in 'a\0b' below
  // survives the round trip.
  const char* text = check_string(L, 1, &length);
  // A missing second argument gives -7, which each case without one expects; '12' shows a string
  // converted and -1.9 a fraction truncated.
  const int32_t number = optional_int32(L, 2, -7);
  lua_pushlstring(L, text, length);
  push_whole(L, number);
  return 2;
}

// A missing argument reads "no value" but an explicit nil reads "nil"; set's second argument is
// checked only after its first passes.
TEST(Arguments, ChecksGiveTheStockMessages) {
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return c.att()", "error: bad argument #1 to `att' (number expected, got no value)"},
      {"return c.att({})", "error: bad argument #1 to `att' (number expected, got table)"},
      {"return c.att('x')", "error: bad argument #1 to `att' (number expected, got string)"},
      {"return c.set()", "error: bad argument #1 to `set' (string expected, got no value)"},
      {"return c.set(c)", "error: bad argument #1 to `set' (string expected, got table)"},
      {"return c.set('x', nil)", "error: bad argument #2 to `set' (number expected, got nil)"},
      {"return c.pos(nil)", "error: bad argument #1 to `pos' (number expected, got nil)"},
      {"return c.set(c.set)", "error: bad argument #1 to `set' (string expected, got function)"},
      {"return c.set(true)", "error: bad argument #1 to `set' (string expected, got boolean)"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::run_script(c.code), c.expected) << c.code;
}

// Numbers handed to check_string come back in the engine's string form: 255.0 as "255", 2^53 with
// 14 significant digits, the integer literal 9007199254740993 exactly, and -0.0 as "-0".
TEST(Arguments, NumbersStandForStringsAsTheEngineWritesThem) {
  lua_State* L = luaL_newstate();
  lua_register(L, "echo", echo);
  struct Case {
    const char* code;
    std::string text;
    long long number;
  } cases[] = {
      {"return echo(255)", "255", -7},
      {"return echo(255.0)", "255", -7},
      {"return echo(0.1, '12')", "0.1", 12},
      {"return echo(2^53, 7.9)", "9.007199254741e+15", 7},
      {"return echo(7 / 3)", "2.3333333333333", -7},
      {"return echo(9007199254740993)", "9007199254740993", -7},
      {"return echo(-0.0)", "-0", -7},
      {"return echo('a\\0b', -1.9)", std::string("a\0b", 3), -1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(luaL_dostring(L, c.code), LUA_OK) << c.code;
    size_t length = 0;
    const char* text = lua_tolstring(L, -2, &length);
    EXPECT_EQ(std::string(text, length), c.text) << c.code;
    EXPECT_EQ(lua_tointeger(L, -1), c.number) << c.code;
    EXPECT_TRUE(lua_isinteger(L, -1));
    // Clearing the stack keeps each case's two results at -2 and -1.
    lua_settop(L, 0);
  }
  lua_close(L);
}

}  // namespace
}  // namespace kv
