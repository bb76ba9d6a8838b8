// a.div and a.bit: integer arithmetic for scripts.
#include <gtest/gtest.h>

#include <string>

#include "support/script_runner.h"

namespace kv {
namespace {

using testing::run_script;

// Each case's code is prefixed with "return ", so "a.div(7, 2)" runs as "return a.div(7, 2)" and
// renders as "3, 1".
void expect_results(std::initializer_list<testing::ScriptCase> cases) {
  testing::expect_script_results(cases, "return ");
}

TEST(ADiv, TruncatesTheQuotientAndModeOneSignsTheRemainderLikeTheDivisor) {
  expect_results({
      {"a.div(7, 2)", "3, 1"},
      {"a.div(-7, 2)", "-3, -1"},
      {"a.div(7, -2)", "-3, 1"},
      {"a.div(-7, -2)", "3, -1"},
      {"a.div(-7, 2, 1)", "-3, 1"},  // the quotient stays truncated
      {"a.div(7, -2, 1)", "-3, -1"},
      {"a.div(-7, -2, 1)", "3, -1"},
      {"a.div(-6, 2, 1)", "-3, 0"},
      {"a.div(7, 2, 2)", "3, 1"},
      {"a.div(7, 2, nil)", "3, 1"},
      {"a.div(-7, 2, 1.9)", "-3, 1"},
      {"a.div(7.9, 2.9)", "3, 1"},
      // Past 32 bits the division is exact, not done on a wrapped value.
      {"a.div(3000000000, 7)", "428571428, 4"},
      {"a.div(-3000000000, 7, 1)", "-428571428, 3"},
      {"a.div(2^53, 3)", "3002399751580330, 2"},
      {"a.div(3000000000, -1)", "-3000000000, 0"},
      {"a.div(-2147483648, -1)", "2147483648, 0"},
      {"a.div(-9223372036854775807 - 1, 1)", "-9223372036854775808, 0"},
      {"a.div(-2147483648, 1)", "-2147483648, 0"},
      {"a.div(-2147483648, 2147483647, 1)", "-1, 2147483646"},
      {"a.div('9', '4')", "2, 1"},
  });
}

// The expected refusals are a divisor that truncates to zero (0.5 too) and the minimum 64-bit
// value over -1, whose quotient 2^63 would not fit. Arguments with no 64-bit integer value, such
// as 2^63, -1e19 and NaN, are refused too.
TEST(ADiv, RefusesDivisionsWithoutA64BitResultAndNumbersPastIt) {
  expect_results({
      {"a.div(1, 0)", "error: bad argument #2 to `div' (division by zero)"},
      {"a.div(1, 0.5)", "error: bad argument #2 to `div' (division by zero)"},
      {"a.div(-9223372036854775807 - 1, -1)", "error: bad argument #2 to `div' (quotient overflow)"},
      {"a.div(2^63, 7)", "error: bad argument #1 to `div' (number has no integer representation)"},
      {"a.div(7, -1e19)", "error: bad argument #2 to `div' (number has no integer representation)"},
      {"a.div(0/0, 7)", "error: bad argument #1 to `div' (number has no integer representation)"},
  });
}

// Operands are taken modulo 2^32 and results are unsigned: 4294967301 is 2^32 + 5, so & 255 gives
// 5. Shift counts use their low five bits (32 gives 0, -1 gives 31), and '>' copies the top bit
// in, so 0x80000000 >> 4 is 0xF8000000, or 4160749568. An unknown operator gives nil.
TEST(ABit, AppliesTheOperatorToThe32BitWords) {
  expect_results({
      {"a.bit(12, '&', 10)", "8"},
      {"a.bit(12, '|', 3)", "15"},
      {"a.bit(12, '^', 10)", "6"},
      {"a.bit(1, '<', 31)", "2147483648"},
      {"a.bit(1, '<', 32)", "1"},  // only the low five bits count
      {"a.bit(1, '<', 33)", "2"},
      {"a.bit(1, '<', -1)", "2147483648"},
      {"a.bit(1, '<<', 3)", "8"},
      {"a.bit(256, '>', 4)", "16"},
      {"a.bit(2147483648, '>', 4)", "4160749568"},  // the top bit is copied in
      {"a.bit(-16, '>', 2)", "4294967292"},
      {"a.bit(-1, '&', 255)", "255"},
      {"a.bit(4294967301, '&', 255)", "5"},
      {"a.bit(-1, '|', 0)", "4294967295"},
      {"a.bit(0x7FFFFFFFFFFFFFFF, '&', -1)", "4294967295"},
      {"a.bit(5, '+', 1)", "nil"},
      {"a.bit(5, '', 1)", "nil"},
      {"a.bit(5, '\\0&', 1)", "nil"},
      {"a.bit(5, 60, 1)", "nil"},  // a number operator is its text: 6
  });
}

// A missing or mistyped argument fails with the stock message, which names the argument's position
// and the type found.
TEST(Arithmetic, WrongArgumentsRaiseTheStockError) {
  expect_results({
      {"a.div()", "error: bad argument #1 to `div' (number expected, got no value)"},
      {"a.div(7)", "error: bad argument #2 to `div' (number expected, got no value)"},
      {"a.div(7, 'x')", "error: bad argument #2 to `div' (number expected, got string)"},
      {"a.div(7, 2, {})", "error: bad argument #3 to `div' (number expected, got table)"},
      {"a.bit('x', '&', 1)", "error: bad argument #1 to `bit' (number expected, got string)"},
      {"a.bit(1)", "error: bad argument #2 to `bit' (string expected, got no value)"},
      {"a.bit(1, nil, 1)", "error: bad argument #2 to `bit' (string expected, got nil)"},
      {"a.bit(1, '&')", "error: bad argument #3 to `bit' (number expected, got no value)"},
  });
}

}  // namespace
}  // namespace kv
