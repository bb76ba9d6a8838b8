#include "lib/a/calendar.h"

namespace kv {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kCommonYear = 365 * kDay;
constexpr int64_t kCycle = 146097 * kDay;   // 400 Gregorian years
constexpr int64_t kAverageYear = 31556952;  // 365.2425 days: 400 of them make one cycle
constexpr int32_t kEpochYear = 1970;

// Month lengths of a common year in units of 128 seconds (a day is 675 units).
constexpr int16_t kMonthUnits[12] = {20925, 18900, 20925, 20250, 20925, 20250,
                                     20925, 20925, 20250, 20925, 20250, 20925};

int64_t year_length(int32_t year) { return kCommonYear + (is_leap_year(year) ? kDay : 0); }

int64_t month_length(int64_t month, int32_t year) {
  return int64_t{kMonthUnits[month]} * 128 + (month == 1 && is_leap_year(year) ? kDay : 0);
}

// Leap years from 1 to `year` (year >= 0).
int64_t leap_years_through(int64_t year) { return year / 4 - year / 100 + year / 400; }

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

void seconds_to_fields(TimeRecord* record) {
  const int64_t seconds = record->seconds;
  int64_t cycles = seconds / kCycle;
  int64_t rest = seconds - cycles * kCycle;
  if (rest < 0) {
    rest += kCycle;
    --cycles;
  }
  // Leap years repeat every 400 years: walk the years of one cycle from 1970.
  int32_t year = kEpochYear;
  while (rest >= year_length(year)) rest -= year_length(year++);
  const int64_t day_of_year = rest / kDay;

  int64_t month = 0;
  while (month < 11 && rest >= month_length(month, year)) rest -= month_length(month++, year);

  record->year = year + 400 * cycles;
  record->month = month;
  record->day = rest / kDay;
  record->hour = rest % kDay / 3600;
  record->minute = rest % 3600 / 60;
  record->second = rest % 60;
  record->weekday = (floor_div(seconds, kDay) % 7 + 7 + 4) % 7;  // 1970-01-01 was a Thursday
  record->day_of_year = day_of_year;
}

// The sum is taken in 128 bits: 64-bit fields times their unit cannot
// overflow there, and the result is refused when it does not fit 64 bits.
bool fields_to_seconds(TimeRecord* record) {
  using Wide = __int128;
  // Whole years out of the month first, so the month table is never read outside it.
  const Wide year = Wide{record->year} + floor_div(record->month, 12);
  const int64_t month = record->month - floor_div(record->month, 12) * 12;

  // Shift the year by whole cycles into 1970 to 2370, where it has the same leap years.
  Wide offset = year - kEpochYear;
  if (offset < 0) offset -= 400;
  const Wide shift = offset - offset % 400;
  const int32_t window_year = static_cast<int32_t>(year - shift);

  Wide seconds = Wide{window_year - kEpochYear} * kCommonYear;
  for (int64_t i = 0; i < month; ++i) seconds += month_length(i, window_year);
  seconds += Wide{record->day} * kDay + Wide{record->hour} * 3600 + Wide{record->minute} * 60 +
             record->second;
  seconds += (leap_years_through(window_year - 1) - leap_years_through(kEpochYear - 1)) * kDay;
  seconds += shift * kAverageYear;
  if (seconds < INT64_MIN || seconds > INT64_MAX) return false;
  record->seconds = static_cast<int64_t>(seconds);
  return true;
}

}  // namespace

int is_leap_year(int64_t year) {
  if ((year & 3) != 0) return 0;
  if (year % 100 != 0) return 1;
  return year % 400 == 0 ? 1 : 0;
}

bool convert_time(TimeRecord* record, int direction) {
  if (direction != kSecondsToFields) return fields_to_seconds(record);
  seconds_to_fields(record);
  return true;
}

}  // namespace kv
