/*
 * Runs script text in a fresh tool state and renders the values it returns as one comparable
 * string. run_script creates and closes a state on each call, so nothing carries over between
 * cases. The only state kept between calls is test_console, set by a ScriptDevices while it lives
 * and opened into each state run_script makes.
 */
#include "support/script_runner.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/runner.h"
#include "lib/c/console_state.h"
#include "lib/keyboard.h"

namespace kv::testing {
namespace {

Console* test_console = nullptr;

std::string render_string(const char* bytes, size_t length) {
  std::string text = "\"";
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    switch (byte) {
      case 0: text += "\\0"; break;
      case '\n': text += "\\n"; break;
      case '\t': text += "\\t"; break;
      case '\\': text += "\\\\"; break;
      case '"': text += "\\\""; break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          text += static_cast<char>(byte);
        } else {
          // Other bytes become upper-case hex, so 0xAB renders as \xAB.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
          text += escaped;
        }
    }
  }
  return text + "\"";
}

std::string render(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
      if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
      char text[64];
      // %.17g keeps every digit, so 1.9 renders as 1.8999999999999999. A whole float such as 2
      // prints as "2" and gets ".0" so that it differs from the integer 2, while "inf" and "nan"
      // contain an 'n' and stay as they are.
      std::snprintf(text, sizeof text, "%.17g", lua_tonumber(L, index));
      std::string rendered = text;
      if (rendered.find_first_of(".eEn") == std::string::npos) rendered += ".0";
      return rendered;
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* bytes = lua_tolstring(L, index, &length);
      return render_string(bytes, length);
    }
    // Every other type renders as its type name, such as table or function.
    default: return lua_typename(L, lua_type(L, index));
  }
}

}  // namespace

std::string run_script(const std::string& code, const std::vector<std::string>& words) {
  std::vector<const char*> word_pointers;
  for (const std::string& word : words) word_pointers.push_back(word.c_str());
  lua_State* L = new_tool_state(static_cast<int>(word_pointers.size()), word_pointers.data());
  if (test_console != nullptr) open_console(*test_console);
  std::string result;
  // Mode "t" loads only source text, and the "=" prefix makes "test" the chunk name, used as it
  // is.
  int status = luaL_loadbufferx(L, code.data(), code.size(), "=test", "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status != LUA_OK) {
    result = std::string("error: ") + lua_tostring(L, -1);
  } else {
    for (int i = 1; i <= lua_gettop(L); ++i) {
      if (i > 1) result += ", ";
      result += render(L, i);
    }
  }
  lua_close(L);
  return result;
}

void expect_script_results(std::initializer_list<ScriptCase> cases, const char* prefix) {
  for (const ScriptCase& c : cases)
    EXPECT_EQ(run_script(std::string(prefix) + c.code), c.expected) << c.code;
}

ScriptDevices::ScriptDevices(Console& console, Keyboard& keyboard) {
  test_console = &console;
  use_keyboard(&keyboard);
}

ScriptDevices::~ScriptDevices() {
  test_console = nullptr;
  use_keyboard(nullptr);
}

}  // namespace kv::testing
