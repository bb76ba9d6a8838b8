// Gregorian calendar arithmetic on second counts since 1970-01-01 00:00:00:
// extended backward without limit (year 0 is the year before 1), days of
// exactly 86400 seconds, no time zone and no leap seconds.
#pragma once

#include <cstdint>

namespace kv {

// Month, day, weekday and day of the year count from 0 here (weekday 0 is
// Sunday). The calendar fields are 64-bit so that every second count has a
// year, and so that composing can carry out-of-range fields without overflow.
struct TimeRecord {
  int64_t seconds;
  int64_t year;
  int64_t month;
  int64_t day;
  int64_t hour;
  int64_t minute;
  int64_t second;
  int64_t weekday;
  int64_t day_of_year;
};

enum TimeDirection { kSecondsToFields = 0, kFieldsToSeconds = 1 };

// 1 for a leap year, else 0. 0, -4 and -400 are leap years; -100 is not.
int is_leap_year(int64_t year);

// kSecondsToFields fills every field from `seconds`. kFieldsToSeconds fills
// `seconds` from year, month, day, hour, minute and second: day, hour, minute
// and second are simply added, so they may lie outside their ranges, and a
// month outside 0 to 11 carries whole years into the year. False when the
// seconds of the fields do not fit 64 bits; `seconds` is then unchanged.
bool convert_time(TimeRecord* record, int direction);

}  // namespace kv
