// a.hex, a.raw, a.tab and a.str in the tool's environment, zero bytes included.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/runner.h"
#include "support/script_runner.h"

namespace kv {
namespace {

using testing::run_script;

void expect_results(std::initializer_list<testing::ScriptCase> cases) {
  testing::expect_script_results(cases);
}

TEST(AHex, WritesTwoUpperCaseDigitsPerByte) {
  expect_results({
      {"return a.hex('')", "\"\""},
      {"return a.hex('\\0\\255')", "\"00FF\""},
      {"return a.hex(255)", "\"323535\""},  // the text of the number
      {"return a.hex('AB', 2)", "\"4142\""},
      {"return a.hex(gsub('a\"b', '\"', ''))", "\"6162\""},  // a replacement count is ignored
      {"return a.hex('\\x7F\\x80\\xAB\\xcd\\n')", "\"7F80ABCD0A\""},
  });
}

TEST(ARaw, PairsDigitsFromTheEndAndStopsAtANonDigit) {
  expect_results({
      {"return a.raw('4F4C44')", "\"OLD\", 3"},
      {"return a.raw('4f4c44')", "\"OLD\", 3"},
      {"return a.raw('ABC')", "\"\\n\\xBC\", 2"},
      {"return a.raw('A')", "\"\\n\", 1"},
      {"return a.raw('')", "\"\", 0"},
      {"return a.raw('00ff00')", "\"\\0\\xFF\\0\", 3"},
      {"return a.raw(12)", "\"\\x12\", 1"},
      // The parity is that of the whole text, past the point where the walk stops.
      {"return a.raw('AB CD')", "\"\\n\", -2"},
      {"return a.raw('1G')", "\"\", -2"},
      {"return a.raw('G1')", "\"\", -1"},
      {"return a.raw('0x1F')", "\"\", -2"},
      {"return a.raw('ABC ')", "\"\\xAB\", -3"},
      {"return a.raw('ABCD ')", "\"\\n\\xBC\", -3"},
      {"return a.raw('AB\\0D')", "\"\\xAB\", -2"},  // the zero byte is no digit
      {"return a.raw('a`')", "\"\", -2"},           // ` folds to @, not to a digit
  });
}

// A table result is shown as its length and its first three entries.
std::string tab(const std::string& arguments) {
  return run_script("local t = a.tab(" + arguments + ") return #t, t[1], t[2], t[3]");
}

TEST(ATab, KeepsOnlyPiecesThatEndWithTheSeparator) {
  const struct {
    const char* arguments;
    const char* expected;
  } cases[] = {
      {"'a\\nb\\n', '\\n'", "2, \"a\", \"b\", nil"},
      {"'a\\nb', '\\n'", "1, \"a\", nil, nil"},  // the unterminated tail is dropped
      {"'abc', '\\n'", "0, nil, nil, nil"},
      {"'', '\\n'", "0, nil, nil, nil"},
      {"'\\n\\n', '\\n'", "2, \"\", \"\", nil"},
      {"'a,b,', ',;'", "2, \"a\", \"b\", nil"},  // only the first byte separates
      {"'a\\0b\\0'", "2, \"a\", \"b\", nil"},    // no separator: the zero byte
      {"'a\\0b\\0', ''", "2, \"a\", \"b\", nil"},
      {"'abc'", "0, nil, nil, nil"},
      // A zero byte is a byte of its piece, never its end.
      {"'x\\0y\\nz\\n', '\\n'", "2, \"x\\0y\", \"z\", nil"},
      {"'\\0\\n\\0\\0\\n', '\\n'", "2, \"\\0\", \"\\0\\0\", nil"},
      {"'a\\nb\\0\\nc\\0', '\\0'", "2, \"a\\nb\", \"\\nc\", nil"},
      {"'\\1\\255\\n\\n', '\\n'", "2, \"\\x01\\xFF\", \"\", nil"},
      {"101, 0", "1, \"1\", nil, nil"},  // numbers are taken as their text
  };
  for (const auto& c : cases) EXPECT_EQ(tab(c.arguments), c.expected) << c.arguments;
}

TEST(AStr, PutsTheSeparatorAfterEveryElement) {
  expect_results({
      {"return a.str({'a', 'b'}, ',')", "\"a,b,\""},
      {"return a.str({'a', 'b'})", "\"ab\""},
      {"return a.str({'a', 'b'}, '')", "\"ab\""},
      {"return a.str({'a', 'b'}, '\\0')", "\"a\\0b\\0\""},  // the zero byte is a separator too
      {"return a.str({'a', 'b'}, '\\0x')", "\"a\\0b\\0\""},
      {"return a.str({})", "\"\""},
      {"return a.str({}, '-')", "\"\""},
      {"local t = {1, 2.5} return a.str(t, ' '), t[1], t[2]", "\"1 2.5 \", 1, 2.5"},
      {"return a.str({'x', {}, 'y'}, '-')", "\"x--y-\""},
      {"return a.str({'x', nil, 'z'})", "\"x\""},
      {"return a.str({'a\\0b', '\\255'}, '\\n')", "\"a\\0b\\n\\xFF\\n\""},
      {"return a.str({'a', 'b'}, 44)", "\"a4b4\""},
      {"local s = a.str({'a', 'b'}, ',') local t = a.tab(s, ',') return #t, t[1], t[2]",
       "2, \"a\", \"b\""},
      // Joined with the zero byte, cut back by a.tab's default separator.
      {"local t = a.tab(a.str({'a', '', 'b\\n'}, '\\0')) return #t, t[1], t[2], t[3]",
       "3, \"a\", \"\", \"b\\n\""},
  });
}

TEST(ByteStrings, WrongArgumentsRaiseTheStockError) {
  expect_results({
      {"return a.hex()", "error: bad argument #1 to `hex' (string expected, got no value)"},
      {"return a.hex(nil)", "error: bad argument #1 to `hex' (string expected, got nil)"},
      {"return a.raw({})", "error: bad argument #1 to `raw' (string expected, got table)"},
      {"return a.tab(true)", "error: bad argument #1 to `tab' (string expected, got boolean)"},
      {"return a.tab('a', nil)", "error: bad argument #2 to `tab' (string expected, got nil)"},
      {"return a.str('x')", "error: bad argument #1 to `str' (table expected, got string)"},
      {"return a.str()", "error: bad argument #1 to `str' (table expected, got no value)"},
      {"return a.str({}, nil)", "error: bad argument #2 to `str' (string expected, got nil)"},
      {"return a.str({}, {})", "error: bad argument #2 to `str' (string expected, got table)"},
  });
}

// a.raw(a.hex(s)) gives back s and its length, for random strings of every byte value.
TEST(ByteStrings, RawReadsBackWhatHexWrote) {
  const char* words[] = {"test"};
  lua_State* L = new_tool_state(1, words);
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    std::string bytes(random() % 64, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 256);
    lua_getglobal(L, "a");
    lua_getfield(L, -1, "raw");
    lua_getfield(L, -2, "hex");
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_call(L, 1, 1);
    lua_call(L, 1, 2);
    size_t length = 0;
    const char* back = lua_tolstring(L, -2, &length);
    EXPECT_EQ(std::string(back, length), bytes);
    EXPECT_EQ(lua_tointeger(L, -1), static_cast<lua_Integer>(bytes.size()));
    lua_settop(L, 0);
  }
  lua_close(L);
}

}  // namespace
}  // namespace kv
