// a.utc, a.clk and a.lyr: the clock and the calendar.
#include "lib/a/a_functions.h"
#include "lib/a/calendar.h"
#include "lib/arguments.h"
#include "platform/clock.h"

namespace kv {

int a_utc(lua_State* L) {
  // The whole count, also past 2038 where a 32-bit count would wrap; -1 stays -1.
  push_whole(L, current_time());
  return 1;
}

// Chooses its road by t[0] alone: nil composes t[0] from t[1] to t[6];
// anything else is decomposed into t[1] to t[8]. Every read comes before the
// first store, so an entry that is no number leaves the table unchanged.
int a_clk(lua_State* L) {
  check_table(L, 1);
  TimeRecord record{};
  if (lua_rawgeti(L, 1, 0) != LUA_TNIL) {
    // An entry that is no number raises the argument error for "argument -1":
    // the entry, read onto the top of the stack.
    record.seconds = check_whole_int64(L, -1);
    convert_time(&record, kSecondsToFields);
    const int64_t fields[] = {record.year,        record.month + 1,      record.day + 1,
                              record.hour,        record.minute,         record.second,
                              record.weekday + 1, record.day_of_year + 1};
    for (int key = 1; key <= 8; ++key) {
      push_whole(L, fields[key - 1]);
      lua_rawseti(L, 1, key);
    }
    return 0;
  }

  int64_t* const fields[] = {&record.year, &record.month,  &record.day,
                             &record.hour, &record.minute, &record.second};
  for (int key = 1; key <= 6; ++key) {
    lua_rawgeti(L, 1, key);
    *fields[key - 1] = check_whole_int64(L, -1);
    lua_pop(L, 1);
  }
  record.month -= 1;
  record.day -= 1;
  if (!convert_time(&record, kFieldsToSeconds)) raise_argument_error(L, 1, "time out of range");
  push_whole(L, record.seconds);
  lua_rawseti(L, 1, 0);
  return 0;
}

// Reads its last argument, normally the only one.
int a_lyr(lua_State* L) {
  if (lua_gettop(L) == 0) raise_argument_error(L, -1, "number expected, got no value");
  if (is_leap_year(check_whole_int64(L, -1))) {
    push_whole(L, 1);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace kv
