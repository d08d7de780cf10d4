// Calendar days of the proleptic Gregorian calendar, independent of the host's time zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

struct CivilDate {
  uint16_t year = 1970;
  uint8_t month = 1, day = 1;
  bool operator==(const CivilDate&) const = default;
};

// Days since 1 January 1970 of a date whose month and day may lie beyond their range:
// month 13 is January of the next year, month 0 December of the year before, day 0 the
// last day of the month before. Years are taken within -32767..32767.
std::chrono::days civil_days(int64_t year, int64_t month, int64_t day);
inline std::chrono::days civil_days(CivilDate d) { return civil_days(d.year, d.month, d.day); }
// The date of a day count; for counts of the years 0 to 32767.
CivilDate civil_date_of(std::chrono::days n);

CivilDate civil_add_days(CivilDate d, int64_t n);
inline CivilDate civil_next_day(CivilDate d) { return civil_add_days(d, 1); }
inline CivilDate civil_previous_day(CivilDate d) { return civil_add_days(d, -1); }
// 0 = Sunday, as DOS and struct tm count; month and day as civil_days takes them.
uint8_t civil_day_of_week(int64_t year, int64_t month, int64_t day);

bool civil_is_leap_year(int year);
unsigned civil_days_in_month(int year, unsigned month);  // month 1..12
// A real date: month 1..12 and a day the month has.
bool civil_date_valid(int year, unsigned month, unsigned day);
// A date as the programs take it on their command lines, DD.MM.YYYY, from DOS's first
// year (1980) on.
bool civil_parse_dotted(std::string_view s, CivilDate* d);
