// The script writer's reference page against the environment scripts get:
// every global and every function of the native tables has its entry, every
// entry names something that exists, and what the page says is absent is.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/runner.h"

namespace kv {
namespace {

std::string reference_page() {
  std::ifstream page(KELVADOR_MAN_DIR "/kelvador-script.7");
  std::stringstream text;
  text << page.rdbuf();
  return text.str();
}

// The text between two markers of the page (both must be there).
std::string between(const std::string& page, const std::string& from, const std::string& to) {
  const size_t start = page.find(from);
  const size_t end = page.find(to, start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return page.substr(start, end - start);
}

std::set<std::string> table_keys(lua_State* L, int index) {
  std::set<std::string> keys;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) keys.insert(lua_tostring(L, -1));
  }
  return keys;
}

class ReferencePage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = reference_page();
    ASSERT_FALSE(page_.empty()) << "cannot read " KELVADOR_MAN_DIR "/kelvador-script.7";
    const char* words[] = {"test"};
    L_ = new_tool_state(1, words);
    ASSERT_NE(L_, nullptr);
  }
  void TearDown() override {
    if (L_ != nullptr) lua_close(L_);
  }

  std::set<std::string> keys_of_global(const char* name) {
    lua_getglobal(L_, name);
    std::set<std::string> keys = table_keys(L_, lua_gettop(L_));
    lua_pop(L_, 1);
    return keys;
  }

  std::string page_;
  lua_State* L_ = nullptr;
};

// Each function of a native table has a subsection headed by its call.
TEST_F(ReferencePage, DocumentsEveryNativeFunction) {
  for (const char* table : {"a", "c", "f"}) {
    for (const std::string& name : keys_of_global(table)) {
      const std::regex heading("\n\\.SS \"" + std::string(table) + "\\." + name + "\\(");
      EXPECT_TRUE(std::regex_search(page_, heading)) << table << "." << name << " has no entry";
    }
  }
}

TEST_F(ReferencePage, EveryEntryNamesAFunctionThatExists) {
  const std::regex heading("\n\\.SS \"([acf])\\.([a-z]+)\\(");
  int entries = 0;
  for (std::sregex_iterator it(page_.begin(), page_.end(), heading), end; it != end; ++it) {
    ++entries;
    const std::string table = (*it)[1];
    EXPECT_EQ(keys_of_global(table.c_str()).count((*it)[2]), 1u)
        << table << "." << (*it)[2] << " is documented but does not exist";
  }
  EXPECT_GT(entries, 0);
}

// Every other global, and every field of `string`, is named where the page
// lists the environment.
TEST_F(ReferencePage, NamesEveryGlobal) {
  const std::string environment = between(page_, ".SH THE ENVIRONMENT", "Nothing else is there.");
  lua_pushglobaltable(L_);
  for (const std::string& name : table_keys(L_, lua_gettop(L_))) {
    const std::regex word("(^|[^A-Za-z_.])" + name + "([^A-Za-z_]|$)");
    EXPECT_TRUE(std::regex_search(environment, word)) << "the global " << name << " is not listed";
  }
  lua_pop(L_, 1);
  for (const std::string& field : keys_of_global("string"))
    EXPECT_NE(environment.find("string." + field), std::string::npos)
        << "string." << field << " is not listed";
}

// The names the page says are missing are missing.
TEST_F(ReferencePage, WhatItCallsAbsentIsAbsent) {
  const std::string absent = between(page_, "Nothing else is there.", "Calling one of them");
  const std::regex bold("\n\\.BR? ([A-Za-z_0-9]+)");
  int names = 0;
  for (std::sregex_iterator it(absent.begin(), absent.end(), bold), end; it != end; ++it) {
    ++names;
    const std::string name = (*it)[1];
    EXPECT_EQ(lua_getglobal(L_, name.c_str()), LUA_TNIL) << name << " is said to be absent";
    lua_pop(L_, 1);
  }
  EXPECT_GE(names, 20);  // print, io, ... and the base functions
}

}  // namespace
}  // namespace kv
