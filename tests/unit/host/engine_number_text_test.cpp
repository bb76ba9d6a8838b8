// Numbers turned into text by the engine: "%.14g", and a whole float written
// as the integer it equals, with no ".0" after it. Every road a script has to
// a number's text gives the same: concatenation, format("%s"), the string
// functions, and the native functions that take a number for a string.
#include <gtest/gtest.h>

#include <string>

#include "support/script_runner.h"

namespace kv {
namespace {

using testing::run_script;

TEST(EngineNumberText, WholeFloatsHaveNoFractionAndOthersFourteenDigits) {
  const struct {
    const char* value;
    const char* text;
  } cases[] = {
      {"10 / 2", "5"},
      {"2^31", "2147483648"},
      {"-8 / 2", "-4"},
      {"1 / 3 * 3", "1"},
      {"99999999999999.0", "99999999999999"},
      {"2^47", "1.4073748835533e+14"},
      {"2^53", "9.007199254741e+15"},
      {"2^63", "9.2233720368548e+18"},
      {"1e15", "1e+15"},
      {"1e16", "1e+16"},
      {"7 / 3", "2.3333333333333"},
      {"-7 / 2", "-3.5"},
      {"0.1", "0.1"},
      {"1e-300", "1e-300"},
      {"5e-324", "4.9406564584125e-324"},
      {"-0.0", "-0"},
      {"1e308 * 10", "inf"},
      {"-1e308 * 10", "-inf"},
      // Integers keep every digit; their arithmetic wraps at 64 bits.
      {"5", "5"},
      {"9007199254740993", "9007199254740993"},
      {"4294967296 * 4294967296", "0"},
      {"4294967296.0 * 4294967296", "1.844674407371e+19"},
  };
  for (const auto& c : cases) {
    const std::string quoted = std::string("\"") + c.text + "\"";
    EXPECT_EQ(run_script(std::string("local x = ") + c.value +
                         " return x .. '', format('%s', x), strsub(x, 1), a.str({x}), "
                         "(a.raw(a.hex(x)))"),
              quoted + ", " + quoted + ", " + quoted + ", " + quoted + ", " + quoted)
        << c.value;
  }
}

}  // namespace
}  // namespace kv
