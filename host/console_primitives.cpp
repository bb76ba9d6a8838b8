// What the tool shows beside its output: the progress line of long work,
// failure lines on standard error, and the help's pager.
//
//   progress(label, done, total [, listing])  the progress line of long work (see
//                                host/progress.h): a new label or total starts a stretch,
//                                `done` bytes of it are done; skip adds the bytes it passes.
//                                progress() ends it and erases the line
//   tell(text)                   a failure's lines, which the script has written to standard
//                                output, shown on standard error too, in the colour set for
//                                them, when standard output goes elsewhere than the terminal
//                                that standard error shows: so a person sees them also when
//                                the output goes to a file. Nothing otherwise
//   pager()                      true when the help pages as on a Linux terminal (by its
//                                height; q and Esc end it; Ctrl+C ends the program), nil
//                                where the console's own paging holds (see platform/keyboard.h)
//   interrupt()                  ends the program as Ctrl+C does; for a key read as Ctrl+C
#include <cstdint>
#include <string>

#include "host/primitive_groups.h"
#include "host/progress.h"
#include "lib/arguments.h"
#include "lib/c/console_state.h"
#include "lib/f/edit_writes.h"
#include "platform/keyboard.h"
#include "platform/status_line.h"

namespace kv {
namespace {

// The check's and the writes' reports, on the same line.
void show_edit_progress(const char* label, int64_t done, int64_t total) {
  Progress& line = progress();
  if (!line.runs(label, total)) line.begin(label, total, false, ProgressUnit::kEdits);
  line.reach(done);
}

int show_progress(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    progress().end();
    return 0;
  }
  size_t length = 0;
  const char* label = check_string(L, 1, &length);
  const int64_t done = check_int64(L, 2);
  const int64_t total = check_int64(L, 3);
  const bool listing = lua_toboolean(L, 4) != 0;
  Progress& line = progress();
  if (!line.runs(std::string(label, length), total))
    line.begin(std::string(label, length), total, listing);
  line.reach(done);
  return 0;
}

int tell(lua_State* L) {
  size_t length = 0;
  const char* text = check_string(L, 1, &length);
  if (standard_output_is_terminal() || !error_output_is_terminal()) return 0;
  progress().hide();  // the progress line on standard error goes first, as before any line
  write_error_lines(std::string(text, length), console_state().text_attribute,
                    status_colours_wanted());
  return 0;
}

int pager(lua_State* L) {
  if (!terminal_paging()) return push_nil(L);
  lua_pushboolean(L, 1);
  return 1;
}

int interrupt(lua_State*) { end_as_interrupted(); }

}  // namespace

void add_console_primitives(lua_State* L) {
  set_edit_progress(show_edit_progress);  // the check and the writes report on the same line
  static const luaL_Reg kFunctions[] = {{"progress", show_progress},
                                        {"tell", tell},
                                        {"pager", pager},
                                        {"interrupt", interrupt},
                                        {nullptr, nullptr}};
  luaL_setfuncs(L, kFunctions, 0);
}

}  // namespace kv
