// The global environment scripts start with, and the `arg` table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/runner.h"
#include "support/script_runner.h"

namespace kv {
namespace {

// Collects the keys of the table at stack slot `index`, which must be an absolute slot because the
// loop pushes onto the stack. A key that is not a string is recorded as "<not a string>", so an
// unexpected key still makes the comparison fail.
std::set<std::string> table_keys(lua_State* L, int index) {
  std::set<std::string> keys;
  // A nil key makes lua_next start at the first entry.
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // Drops the value so that the key stays on top, both for reading it and for the next lua_next
    // call.
    lua_pop(L, 1);
    keys.insert(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "<not a string>");
  }
  return keys;
}

TEST(Environment, HoldsExactlyTheToolGlobals) {
  const char* words[] = {"kelvador"};
  lua_State* L = new_tool_state(1, words);
  lua_pushglobaltable(L);
  // The sets must be equal, so an extra global fails the test just as a missing one does.
  EXPECT_EQ(table_keys(L, lua_gettop(L)),
            (std::set<std::string>{"a", "c", "f", "strlen", "strsub", "strlower", "strupper",
                                   "strchar", "strrep", "ascii", "strbyte", "format", "strfind",
                                   "gsub", "string", "arg", "_ERRORMESSAGE"}));
  // The string table is pushed above the global table, and lua_gettop gives its absolute slot.
  lua_getglobal(L, "string");
  EXPECT_EQ(table_keys(L, lua_gettop(L)),
            (std::set<std::string>{"len", "sub", "lower", "upper", "char", "rep", "byte",
                                   "format", "find", "gsub"}));
  lua_close(L);
}

TEST(Environment, StringGlobalsAreTheTableFunctions) {
  EXPECT_EQ(testing::run_script(
                "return ascii == strbyte, string.byte == strbyte, string.len == strlen, "
                "string.gsub == gsub, string.find == strfind, string.format == format"),
            "true, true, true, true, true, true");
}

TEST(Environment, NoOtherLibraryIsReachable) {
  EXPECT_EQ(testing::run_script("return print, require, io, os, math, debug, table, load"),
            "nil, nil, nil, nil, nil, nil, nil, nil");
  // String methods reach only the ten functions of `string`.
  EXPECT_EQ(testing::run_script("return ('x').rep, ('x').dump, ('x').pack, ('x'):upper()"),
            "function, nil, nil, \"X\"");
  EXPECT_EQ(testing::run_script("return _ERRORMESSAGE('boom')"), "");
}

TEST(Environment, ArgHoldsTheWordsAtZeroToCountMinusOne) {
  // #arg is 2 because arg[0] lies outside the sequence that the length operator counts. The empty
  // third word is still stored at arg[2].
  EXPECT_EQ(testing::run_script("return arg[0], arg[1], arg[2], arg[3], arg[-1], arg.n, #arg",
                                {"prog", "one", ""}),
            "\"prog\", \"one\", \"\", nil, nil, nil, 2");
}

TEST(Environment, StringArithmeticStillCoerces) {
  EXPECT_EQ(testing::run_script("return '10' + 1, 'by ' .. 2"), "11, \"by 2\"");
}

}  // namespace
}  // namespace kv
