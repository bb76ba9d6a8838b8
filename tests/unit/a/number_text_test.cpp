// a.int and a.num in the tool's environment.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/runner.h"
#include "support/script_runner.h"

namespace kv {
namespace {

using testing::run_script;

using Case = testing::ScriptCase;

// Each case is the returned values joined by commas: the value or nil, a status, and the sign. The
// status is 0 on success, -1 on overflow or no digits, and otherwise the 1-based position of the
// first bad byte, as in '12a' giving 3. The sign is 0, 1 or -1 for none, '+' or '-'. Unsigned text
// reaches 4294967295, while '+' stops at 2147483647 and '-' at -2147483648. A slash prefix changes
// the base mid-text and the value so far keeps scaling, so '12/x1F' is 12*256 + 1*16 + 15 = 3103.
TEST(AInt, ReadsValueStatusAndSign) {
  const Case cases[] = {
      {"a.int('0000001A', 16)", "26, 0, 0"},
      {"a.int('0000001a', 16)", "26, 0, 0"},
      {"a.int('80000000', 16)", "2147483648, 0, 0"},  // no sign: unsigned
      {"a.int('FFFFFFFF', 16)", "4294967295, 0, 0"},
      {"a.int('100000000', 16)", "nil, -1, 0"},  // passed 2^32 in the last step
      {"a.int('1000000001', 16)", "nil, -1, 0"},  // passed 2^32 in an earlier step
      {"a.int('123456789A', 16)", "nil, -1, 0"},
      {"a.int('42949672960')", "nil, -1, 0"},
      {"a.int('+4294967297')", "nil, -1, 1"},
      {"a.int('-4294967297')", "nil, -1, -1"},
      {"a.int('00000000FFFFFFFF', 16)", "4294967295, 0, 0"},  // leading zeros never pass
      {"a.int('99999999999x')", "nil, 12, 0"},  // a bad character is told before an overflow
      {"a.int('e00000009', 16)", "nil, -1, 0"},
      {"a.int('1,234')", "1234, 0, 0"},
      {"a.int('1_000', 10)", "1000, 0, 0"},
      {"a.int('12 345', 10)", "12345, 0, 0"},
      {"a.int('-5', 10)", "-5, 0, -1"},
      {"a.int('+5', 10)", "5, 0, 1"},
      {"a.int('5-', 10)", "-5, 0, -1"},
      {"a.int('1-2', 10)", "-12, 0, -1"},
      {"a.int('-+5', 10)", "-5, 0, -1"},
      {"a.int('-0', 10)", "0, 0, -1"},
      {"a.int('', 10)", "nil, -1, 0"},
      {"a.int('-', 10)", "nil, -1, -1"},
      {"a.int('2147483648', 10)", "2147483648, 0, 0"},
      {"a.int('+2147483648', 10)", "nil, -1, 1"},
      {"a.int('-2147483648', 10)", "-2147483648, 0, -1"},
      {"a.int('-2147483649', 10)", "nil, -1, -1"},
      {"a.int('4294967296', 10)", "nil, -1, 0"},
      {"a.int('/x1F', 10)", "31, 0, 0"},
      {"a.int('/X1f', 10)", "31, 0, 0"},
      {"a.int('/b101', 10)", "5, 0, 0"},
      {"a.int('/o17', 10)", "15, 0, 0"},
      {"a.int('/d99', 16)", "99, 0, 0"},
      {"a.int('12/x1F', 10)", "3103, 0, 0"},
      {"a.int('0x1F', 16)", "nil, 2, 0"},  // prefixes are written with a slash
      {"a.int('1.5', 10)", "nil, 2, 0"},
      {"a.int('12', 2)", "nil, 2, 0"},
      {"a.int('z', 36)", "35, 0, 0"},
      {"a.int('10', 37)", "36, 0, 0"},
      {"a.int('10', 1)", "10, 0, 0"},
      {"a.int('10', 0)", "10, 0, 0"},
      {"a.int('10', -5)", "10, 0, 0"},
      {"a.int('10', 16.9)", "16, 0, 0"},
      // A bad character ends the parse before the sign is stored: no sign is reported.
      {"a.int('12a', 10)", "nil, 3, 0"},
      {"a.int('-12a', 10)", "nil, 4, 0"},
      {"a.int('1\\xFF')", "nil, 2, 0"},
      // A zero byte is a bad character like any other.
      {"a.int('7\\0junk')", "nil, 2, 0"},
      {"a.int('-7\\0')", "nil, 3, 0"},
      {"a.int('\\0')", "nil, 1, 0"},
      {"a.int('1x\\0')", "nil, 2, 0"},
      {"a.int('99999999999\\0')", "nil, 12, 0"},
      {"a.int(255)", "255, 0, 0"},        // a number is read as its text
      {"a.int(255, 16)", "597, 0, 0"},
      {"a.int(-7)", "-7, 0, -1"},
  };
  // Adding "return " makes the script give back every value a.int returns, and the streamed code
  // names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;
}

// a.num writes the value's low 32 bits in upper-case digits. Any nonzero third argument reads
// those bits as signed and marks positive values with '+', but zero gets no sign. Fractions go
// toward zero, so 2.9 and -2.9 become 2 and -2. A base below 2 gives 10 and one above 36 gives 36,
// as in a.int. For 4294967296 + 5 only the low word, 5, is left.
TEST(ANum, WritesTheDigitsOfThe32BitValue) {
  const Case cases[] = {
      {"a.num(255, 16)", "\"FF\""},
      {"a.num(26, 16)", "\"1A\""},
      {"a.num(255, 2)", "\"11111111\""},
      {"a.num(1234, 8)", "\"2322\""},
      {"a.num(255, 37)", "\"73\""},
      {"a.num(255, 1)", "\"255\""},
      {"a.num(-1)", "\"4294967295\""},
      {"a.num(-1, 10, 1)", "\"-1\""},
      {"a.num(5, 10, 1)", "\"+5\""},
      {"a.num(5, 10, -3)", "\"+5\""},
      {"a.num(0, 10, 1)", "\"0\""},
      {"a.num(2147483648, 10, 1)", "\"-2147483648\""},
      {"a.num(2147483648, 2, 1)", "\"-10000000000000000000000000000000\""},
      {"a.num(4294967296 + 5)", "\"5\""},
      {"a.num(2.9, 10, 1)", "\"+2\""},
      {"a.num(-2.9, 10, 1)", "\"-2\""},
      {"a.num('255', 16)", "\"FF\""},
      {"a.num(0x7FFFFFFFFFFFFFFF, 16)", "\"FFFFFFFF\""},  // an engine integer keeps its low bits
      {"a.num(1e300)", "\"0\""},                          // outside 64 bits: -2^63
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;
}

// A base argument may be left out, but an explicit nil is refused like any other non-number.
TEST(NumberTextFunctions, WrongArgumentsRaiseTheStockError) {
  const Case cases[] = {
      {"a.int()", "error: bad argument #1 to `int' (string expected, got no value)"},
      {"a.int({})", "error: bad argument #1 to `int' (string expected, got table)"},
      {"a.int('1', nil)", "error: bad argument #2 to `int' (number expected, got nil)"},
      {"a.int('1', 'x')", "error: bad argument #2 to `int' (number expected, got string)"},
      {"a.num()", "error: bad argument #1 to `num' (number expected, got no value)"},
      {"a.num('x')", "error: bad argument #1 to `num' (number expected, got string)"},
      {"a.num(1, nil)", "error: bad argument #2 to `num' (number expected, got nil)"},
      {"a.num(1, 10, nil)", "error: bad argument #3 to `num' (number expected, got nil)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;
}

// a.num's text read back by a.int, in every base, unsigned and signed.
TEST(NumberTextFunctions, RoundTripInEveryBase) {
  // This drives a.num and a.int straight through the Lua stack, not through the text of a script.
  const char* words[] = {"test"};
  lua_State* L = new_tool_state(1, words);
  // A fixed seed makes the same words come up on every run, so a failure can be repeated.
  std::mt19937 random(2024);
  for (int base = 2; base <= 36; ++base) {
    for (int i = 0; i < 100; ++i) {
      // The first three words are fixed edge values: zero, all bits set, and the sign bit alone.
      // The rest are random 32-bit words.
      const uint32_t word = i == 0 ? 0 : i == 1 ? 0xFFFFFFFFu : i == 2 ? 0x80000000u : random();
      for (int sign : {0, 1}) {
        // Signed text reads back as the int32 of the word, so 0xFFFFFFFF is expected as -1 but
        // stays 4294967295 unsigned.
        const lua_Integer expected = sign != 0 ? lua_Integer{static_cast<int32_t>(word)} : word;
        // The stack becomes a, a.int, a.num. Once a.num's call has consumed its arguments, its one
        // result sits right after a.int.
        lua_getglobal(L, "a");
        lua_getfield(L, -1, "int");
        lua_getfield(L, -2, "num");
        lua_pushinteger(L, word);
        lua_pushinteger(L, base);
        lua_pushinteger(L, sign);
        lua_call(L, 3, 1);  // the text, as argument 1 of a.int
        const std::string text = lua_tostring(L, -1);
        // The base becomes a.int's second argument. After the call, value, status and sign sit at
        // -3, -2 and -1.
        lua_pushinteger(L, base);
        lua_call(L, 2, 3);
        EXPECT_EQ(lua_tointeger(L, -2), 0) << text << " base " << base;
        EXPECT_TRUE(lua_isinteger(L, -3)) << text;
        EXPECT_EQ(lua_tointeger(L, -3), expected) << text << " base " << base;
        // The text "0" carries no sign mark, so its sign is 0. Signed text begins with '+' or '-',
        // and unsigned text has neither.
        EXPECT_EQ(lua_tointeger(L, -1), word == 0 ? 0 : sign != 0 ? (text[0] == '-' ? -1 : 1) : 0);
        // Clearing the stack also drops the table a, so each round starts from an empty stack.
        lua_settop(L, 0);
      }
    }
  }
  lua_close(L);
}

}  // namespace
}  // namespace kv
