// The engine's string library as scripts see it: eleven global functions and
// the table `string` with ten fields, and nothing else of the stock library.
#include <iterator>

#include "host/openers.h"
#include "host/registry.h"

namespace kv {
namespace {

struct StringName {
  const char* script_name;
  const char* stock_name;
};

constexpr StringName kGlobals[] = {
    {"strlen", "len"},   {"strsub", "sub"},    {"strlower", "lower"}, {"strupper", "upper"},
    {"strchar", "char"}, {"strrep", "rep"},    {"ascii", "byte"},     {"strbyte", "byte"},
    {"format", "format"}, {"strfind", "find"}, {"gsub", "gsub"},
};

constexpr const char* kTableFields[] = {"len", "sub", "lower", "upper",
                                        "char", "rep", "byte", "format", "find", "gsub"};

lua_CFunction stock_function(lua_State* L, int stock_table, const char* name) {
  lua_getfield(L, stock_table, name);
  lua_CFunction function = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return function;
}

}  // namespace

void open_string(lua_State* L) {
  // The stock opener also gives strings their metatable; its __index is
  // pointed at our smaller table below so that s:upper() reaches nothing more.
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 1);
  int stock_table = lua_gettop(L);

  for (const StringName& entry : kGlobals) {
    lua_pushcfunction(L, stock_function(L, stock_table, entry.stock_name));
    lua_setglobal(L, entry.script_name);
  }

  NativeFunction fields[std::size(kTableFields) + 1];
  size_t count = 0;
  for (const char* field : kTableFields)
    fields[count++] = {field, stock_function(L, stock_table, field)};
  fields[count] = {nullptr, nullptr};
  register_table(L, "string", fields);

  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1)) {
    lua_getglobal(L, "string");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
  lua_pop(L, 2);  // the empty string and the stock table
}

}  // namespace kv
