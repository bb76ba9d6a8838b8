#include "host/runner.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/openers.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace kv {
namespace {

// Scripts may call the error report; it says nothing, so no engine error ever
// produces text of its own.
int silent_error_report(lua_State*) { return 0; }

std::string error_message;

bool status_kept = false;

void report_error_at_exit() {
  if (!error_message.empty()) std::fprintf(stderr, "kelvador-lua: %s\n", error_message.c_str());
}

void set_arguments(lua_State* L, int count, const char* const* words) {
  lua_createtable(L, count, 0);
  for (int i = 0; i < count; ++i) {
    lua_pushstring(L, words[i]);
    lua_rawseti(L, -2, i);
  }
  lua_setglobal(L, "arg");
}

// A script ends with status 0, or with the whole number from 0 to 255 that
// its main chunk returns: so a script can tell a calling shell what it found.
int script_status(lua_State* L) {
  if (lua_type(L, -1) != LUA_TNUMBER) return 0;  // a text such as "3" is no status
  int is_integer = 0;
  const lua_Integer value = lua_tointegerx(L, -1, &is_integer);
  return is_integer && value >= 0 && value <= 255 ? static_cast<int>(value) : 0;
}

}  // namespace

void keep_status_when_output_fails() { status_kept = true; }

lua_State* new_tool_state(int count, const char* const* words) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return nullptr;
  // A patch's edit list is large and lives for the whole run: a collection
  // that starts when memory has grown by half, not doubled, keeps the peak
  // near the live data.
  lua_gc(L, LUA_GCINC, 150, 0, 0);
  lua_pushcfunction(L, silent_error_report);
  lua_setglobal(L, "_ERRORMESSAGE");
  open_libraries(L);
  set_arguments(L, count, words);
  return L;
}

int run_chunk(int count, const char* const* words, const Chunk& chunk, ErrorReport report) {
  // Registered before the console opens, so that it runs after the console
  // has written its last output: the message then follows that output.
  if (report == ErrorReport::kStandardError) std::atexit(report_error_at_exit);
  keep_freed_memory();
  lua_State* L = new_tool_state(count, words);
  if (L == nullptr) std::exit(1);
  int status = luaL_loadbufferx(L, chunk.bytes, chunk.size, chunk.name, chunk.mode);
  if (status == LUA_OK)
    status = lua_pcall(L, chunk.arguments != nullptr ? chunk.arguments(L) : 0, 1, 0);
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    error_message = message != nullptr ? message : "(error object is not a string)";
    std::exit(1);
  }
  int exit_status = script_status(L);
  lua_close(L);
  // Output that never arrived is a failure the script could not see: it is
  // said on standard error, the one place left to say it.
  if (!finish_standard_output()) {
    std::fputs(report == ErrorReport::kSilent ? "The output could not be written!\n"
                                              : "kelvador-lua: the output could not be written\n",
               stderr);
    if (exit_status == 0 && !status_kept) exit_status = 2;
  }
  return exit_status;
}

}  // namespace kv
