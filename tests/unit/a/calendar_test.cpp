// a.utc, a.clk and a.lyr: the edge cases, and a.clk against an independent
// calendar computation over the whole range of years and second counts.
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <random>
#include <string>

#include "host/runner.h"
#include "support/script_runner.h"

namespace kv {
namespace {

using testing::run_script;

using Case = testing::ScriptCase;

// Stores the count at t[0] only, so a.clk decomposes it. Returns t[1] to t[8], then t[0] to show
// that the count itself is kept.
std::string decompose(const std::string& seconds) {
  return run_script("local t = {[0] = " + seconds +
                    "} a.clk(t) return t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[0]");
}

// Fills t[1] to t[6] and leaves t[0] empty, so a.clk composes them and writes the count to t[0].
std::string compose(const std::string& fields) {
  return run_script("local t = {" + fields + "} a.clk(t) return t[0]");
}

// The fields are year, month, day, hour, minute, second, weekday and day of year. 1970-01-01 gives
// weekday 5, so 1 is Sunday. Whole negative counts step back into 1969, but fractions are cut
// toward zero: -0.5 reads as 1970-01-01 00:00:00 and 1.9 as second 1.
TEST(AClk, DecomposesSecondsIntoFields) {
  const Case cases[] = {
      {"0", "1970, 1, 1, 0, 0, 0, 5, 1, 0"},
      {"951782400", "2000, 2, 29, 0, 0, 0, 3, 60, 951782400"},
      {"-1", "1969, 12, 31, 23, 59, 59, 4, 365, -1"},
      {"-86400", "1969, 12, 31, 0, 0, 0, 4, 365, -86400"},
      {"-86401", "1969, 12, 30, 23, 59, 59, 3, 364, -86401"},
      {"2147483648", "2038, 1, 19, 3, 14, 8, 3, 19, 2147483648"},
      {"4107542400", "2100, 3, 1, 0, 0, 0, 2, 60, 4107542400"},
      {"-11670912000", "1600, 3, 1, 0, 0, 0, 4, 61, -11670912000"},
      {"-62167219200", "0, 1, 1, 0, 0, 0, 7, 1, -62167219200"},
      {"1.9", "1970, 1, 1, 0, 0, 1, 5, 1, 1.8999999999999999"},  // t[0] keeps its value
      {"-0.5", "1970, 1, 1, 0, 0, 0, 5, 1, -0.5"},
      {"'86400'", "1970, 1, 2, 0, 0, 0, 6, 2, \"86400\""},
      // Past 32 bits and up to the end of 64 bits, as they are.
      {"9223372036854775807", "292277026596, 12, 4, 15, 30, 7, 1, 339, 9223372036854775807"},
      {"-9223372036854775807 - 1",
       "-292277022657, 1, 27, 8, 29, 52, 1, 27, -9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(decompose(c.code), c.expected) << c.code;
}

// An entry with no 64-bit integer value is refused as argument #-1. Fields that fit but whose
// total would not, such as year 1e12, fail with "time out of range" on argument #1.
TEST(AClk, RefusesWhatDoesNotFit64BitsRatherThanWrapIt) {
  const Case cases[] = {
      {"a.clk({[0] = 1e300})",
       "error: bad argument #-1 to `clk' (number has no integer representation)"},
      {"a.clk({[0] = 0/0})",
       "error: bad argument #-1 to `clk' (number has no integer representation)"},
      {"a.clk({2000, 1, 1, 0, 0, 1e19})",
       "error: bad argument #-1 to `clk' (number has no integer representation)"},
      {"a.clk({1e12, 1, 1, 0, 0, 0})", "error: bad argument #1 to `clk' (time out of range)"},
      {"a.clk({2000, 1, 9e18, 0, 0, 0})", "error: bad argument #1 to `clk' (time out of range)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;
}

// Fields outside their ranges are simply added. Day 0 of March 2024 is February 29, so one second
// less is February 28 23:59:59. Strings and floats are truncated, so 29.9 is day 29.
TEST(AClk, ComposesSecondsFromFields) {
  const Case cases[] = {
      {"1970, 1, 1, 0, 0, 0", "0"},
      {"2000, 2, 29, 0, 0, 0", "951782400"},
      {"1969, 12, 31, 23, 59, 59", "-1"},
      {"2024, 1, 41, 0, 0, 0", "1707523200"},  // days, hours ... are simply added
      {"2024, 2, 10, 0, 0, 0", "1707523200"},
      {"2024, 1, 1, 25, 0, 0", "1704157200"},
      {"2024, 1, 2, 1, 0, 0", "1704157200"},
      {"0, 1, 1, 0, 0, 0", "-62167219200"},
      {"'2000', '2', 29.9, 0, 0, 0.5", "951782400"},
      {"2024, 3, 0, 0, 0, -1", "1709164799"},  // 2024-02-28 23:59:59
      // Months outside 1 to 12 carry whole years.
      {"2024, 13, 1, 0, 0, 0", "1735689600"},   // 2025-01-01
      {"2024, 0, 1, 0, 0, 0", "1701388800"},    // 2023-12-01
      {"2024, -11, 1, 0, 0, 0", "1672531200"},  // 2023-01-01
      {"2000, 1, 1, 0, 0, 2147483647", "3094168447"},
      // Fields past 32 bits are added as they are, not as -2147483648.
      {"2024, 1, 1, 0, 0, 2200000000", "3904067200"},  // 2093-09-17 23:06:40
      {"2024, 1, 1, 0, 0, 4294967296", "5999034496"},
      {"3000000000, 1, 1, 0, 0, 0", "94670793832780800"},
      {"-2147483648, 1, 1, 0, 0, 0", "-67768100567971200"},
      {"2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647",
       "73608717254617267"},
      {"-2147483648, -2147483648, -2147483648, -2147483648, -2147483648, -2147483648",
       "-73608841628889728"},
  };
  for (const Case& c : cases) EXPECT_EQ(compose(c.code), c.expected) << c.code;
}

// Without t[0] the table is composed and t[7] and t[8] keep their strings. With t[0] it is
// decomposed, and t[1] is overwritten although it held 2000.
TEST(AClk, ChoosesItsRoadByKeyZeroAndLeavesTheRestAlone) {
  EXPECT_EQ(run_script("local t = {1970, 1, 2, 0, 0, 0, 'w', 'y'} a.clk(t) "
                       "return t[0], t[7], t[8], t[9]"),
            "86400, \"w\", \"y\", nil");
  EXPECT_EQ(run_script("local t = {[0] = 0, 2000, 'x'} a.clk(t) return t[1], t[2], t[9]"),
            "1970, 1, nil");
}

TEST(AClk, AnEntryThatIsNoNumberRaisesAndChangesNothing) {
  const Case cases[] = {
      {"a.clk()", "error: bad argument #1 to `clk' (table expected, got no value)"},
      {"a.clk(5)", "error: bad argument #1 to `clk' (table expected, got number)"},
      {"a.clk({[0] = 'x'})", "error: bad argument #-1 to `clk' (number expected, got string)"},
      {"a.clk({[0] = {}})", "error: bad argument #-1 to `clk' (number expected, got table)"},
      {"a.clk({2000, 1})", "error: bad argument #-1 to `clk' (number expected, got nil)"},
      {"a.clk({2000, 1, 1, 0, 0, 'x'})",
       "error: bad argument #-1 to `clk' (number expected, got string)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;

  // Nothing is stored before the failing read: t[0] is still nil.
  const char* words[] = {"test"};
  // Only five fields are given, so the read of t[6] fails. The raw read of t[0] afterwards shows
  // that nothing was written before that failure.
  lua_State* L = new_tool_state(1, words);
  ASSERT_NE(luaL_dostring(L, "T = {2000, 1, 1, 0, 0} a.clk(T)"), LUA_OK);
  lua_getglobal(L, "T");
  EXPECT_EQ(lua_rawgeti(L, -1, 0), LUA_TNIL);
  lua_close(L);
}

// Only the last argument counts, as a.lyr(2023, 2000) shows. 2147483700 is divisible by 100 but
// not by 400, so it is no leap year, while 2147484000 is divisible by 400.
TEST(ALyr, TellsLeapYearsFromItsLastArgument) {
  const Case cases[] = {
      {"a.lyr(2000)", "1"},
      {"a.lyr(2024)", "1"},
      {"a.lyr(0)", "1"},
      {"a.lyr(-4)", "1"},
      {"a.lyr(-400)", "1"},
      {"a.lyr(2024.9)", "1"},
      {"a.lyr(1900)", "nil"},
      {"a.lyr(2023)", "nil"},
      {"a.lyr(-100)", "nil"},
      {"a.lyr(-1)", "nil"},
      {"a.lyr('2000')", "1"},
      {"a.lyr(2023, 2000)", "1"},
      {"a.lyr(2147483647)", "nil"},
      {"a.lyr(2147483700)", "nil"},  // past 32 bits the year is read as it is
      {"a.lyr(2147484000)", "1"},
      {"a.lyr(-2147484000)", "1"},
      {"a.lyr(1e19)", "error: bad argument #-1 to `lyr' (number has no integer representation)"},
      {"a.lyr()", "error: bad argument #-1 to `lyr' (number expected, got no value)"},
      {"a.lyr('x')", "error: bad argument #-1 to `lyr' (number expected, got string)"},
      {"a.lyr(2000, nil)", "error: bad argument #-1 to `lyr' (number expected, got nil)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_script(std::string("return ") + c.code), c.expected) << c.code;
}

TEST(AUtc, GivesTheClockAsAWholeNumber) {
  // The result must lie within 5 seconds of the host clock and contain no '.', so it renders as an
  // integer and not as a float.
  const std::string now = run_script("return a.utc()");
  const long long expected = std::time(nullptr);
  EXPECT_NEAR(std::stoll(now), expected, 5) << now;
  EXPECT_EQ(now.find('.'), std::string::npos);
}

// The oracle: Howard Hinnant's days_from_civil / civil_from_days, an era-based
// computation unrelated to the year walk of the code under test.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  // January and February count as the end of the previous year, so a leap day falls last. Traced
  // for 1970-01-01: year 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080; 4 ×
  // 146097 + 135080 = 719468, and minus 719468 gives 0.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Days before the month's first, counted from March: April (index 1) gives (153 + 2) / 5 = 31.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// t[1] to t[8] for a second count.
std::array<int64_t, 8> civil_fields(int64_t seconds) {
  // C++ division truncates toward zero, so a negative remainder moves into the day before: -1
  // becomes day -1 at second 86399.
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Moves day 0 from 1970-01-01 to 0000-03-01, the start of an era, by the number traced in
  // days_from_civil.
  const int64_t z = days + 719468;
  // An era is 400 years of 146097 days (400 × 365 + 97 leap days). The division is floored for
  // negative days, so day -1 falls in era -1.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  // Corrects for leap days before dividing by 365, giving a year from 0 to 399 even on an era's
  // last day.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Month index from March (0) to February (11), the inverse of the formula in days_from_civil.
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2);
  const int64_t weekday = ((days + 4) % 7 + 7) % 7 + 1;  // 1970-01-01 was a Thursday
  return {year,
          month,
          day,
          rest / 3600,
          rest % 3600 / 60,
          rest % 60,
          weekday,
          days - days_from_civil(year, 1, 1) + 1};
}

// Keeps one state for the whole test and builds a fresh table for each call, setting and reading
// its entries raw.
class CalendarOracle : public ::testing::Test {
 protected:
  CalendarOracle() {
    const char* words[] = {"test"};
    L = new_tool_state(1, words);
  }
  ~CalendarOracle() override { lua_close(L); }

  // Calls a.clk on the table at index 1 with no results, then pops `a`, so only the table stays on
  // the stack.
  void call_clk() {
    lua_getglobal(L, "a");
    lua_getfield(L, -1, "clk");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    lua_pop(L, 1);
  }

  std::array<int64_t, 8> clk_fields(int64_t seconds) {
    lua_settop(L, 0);
    lua_newtable(L);
    lua_pushinteger(L, seconds);
    lua_rawseti(L, 1, 0);
    call_clk();
    std::array<int64_t, 8> fields{};
    for (int key = 1; key <= 8; ++key) {
      lua_rawgeti(L, 1, key);
      fields[key - 1] = lua_tointeger(L, -1);
      lua_pop(L, 1);
    }
    return fields;
  }

  int64_t clk_seconds(const std::array<int64_t, 6>& fields) {
    lua_settop(L, 0);
    lua_newtable(L);
    for (int key = 1; key <= 6; ++key) {
      lua_pushinteger(L, fields[key - 1]);
      lua_rawseti(L, 1, key);
    }
    call_clk();
    lua_rawgeti(L, 1, 0);
    return lua_tointeger(L, -1);
  }

  lua_State* L;
  std::mt19937_64 random{1970};
};

TEST_F(CalendarOracle, ComposeAndDecomposeRoundTripInEveryYear) {
  for (int64_t year = -10000; year <= 10000; ++year) {
    const int64_t month = static_cast<int64_t>(random() % 12) + 1;
    // Days in the month are the distance from its first to the next month's first, which for
    // December lies in the next year. February 2024 gives 29.
    const int64_t last_day =
        days_from_civil(year + (month == 12), month % 12 + 1, 1) - days_from_civil(year, month, 1);
    const int64_t day = static_cast<int64_t>(random() % last_day) + 1;
    const int64_t hour = random() % 24, minute = random() % 60, second = random() % 60;
    const int64_t expected =
        days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    const int64_t seconds = clk_seconds({year, month, day, hour, minute, second});
    ASSERT_EQ(seconds, expected) << year << "-" << month << "-" << day;
    ASSERT_EQ(clk_fields(seconds), civil_fields(seconds)) << seconds;
  }
}

TEST_F(CalendarOracle, DecomposesRandomSecondCounts) {
  // 31556952 is 365.2425 days of 86400 seconds, a mean Gregorian year.
  const int64_t ten_thousand_years = 10000 * 31556952LL;
  for (int i = 0; i < 20000; ++i) {
    int64_t seconds = static_cast<int64_t>(random());  // the whole 64-bit range
    // Even iterations are brought within about 10000 years of 1970, of either sign, so near dates
    // are tested as often as the whole range.
    if (i % 2 == 0) seconds %= ten_thousand_years;
    ASSERT_EQ(clk_fields(seconds), civil_fields(seconds)) << seconds;
  }
  for (int64_t seconds : {INT64_MIN, INT64_MIN + 1, INT64_MAX, int64_t{-1}, int64_t{0}})
    EXPECT_EQ(clk_fields(seconds), civil_fields(seconds)) << seconds;
}

}  // namespace
}  // namespace kv
