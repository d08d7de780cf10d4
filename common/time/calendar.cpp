/*
 * Converts between calendar dates and day counts through std::chrono's calendar types. Day
 * arithmetic and weekdays go through civil_days, which folds months and days out of range into a
 * real date, while the parser refuses such input by way of civil_date_valid.
 */
#include "common/time/calendar.h"

namespace {

namespace chr = std::chrono;

constexpr int64_t MONTHS_PER_YEAR = 12;
constexpr int64_t MIN_YEAR = -32767, MAX_YEAR = 32767;  // what std::chrono::year holds

// Rounds down where / truncates toward zero: month 0 gives floor_div(-1, 12) = -1, so civil_days
// lands in December of the year before.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

chr::days civil_days(int64_t year, int64_t month, int64_t day) {
  const int64_t carry = floor_div(month - 1, MONTHS_PER_YEAR);
  year += carry;
  month -= carry * MONTHS_PER_YEAR;
  if (year < MIN_YEAR) year = MIN_YEAR;
  if (year > MAX_YEAR) year = MAX_YEAR;
  const chr::year_month_day first{chr::year(int(year)), chr::month(unsigned(month)), chr::day(1)};
  // Counting on from the first of the month lets any day through: 31 April is 1 April plus 30, 1
  // May.
  return chr::sys_days(first).time_since_epoch() + chr::days(day - 1);
}

CivilDate civil_date_of(chr::days n) {
  const chr::year_month_day d{chr::sys_days(n)};
  return {uint16_t(int(d.year())), uint8_t(unsigned(d.month())), uint8_t(unsigned(d.day()))};
}

CivilDate civil_add_days(CivilDate d, int64_t n) { return civil_date_of(civil_days(d) + chr::days(n)); }

uint8_t civil_day_of_week(int64_t year, int64_t month, int64_t day) {
  return uint8_t(chr::weekday(chr::sys_days(civil_days(year, month, day))).c_encoding());
}

bool civil_is_leap_year(int year) { return chr::year(year).is_leap(); }

unsigned civil_days_in_month(int year, unsigned month) {
  return unsigned((chr::year(year) / chr::month(month) / chr::last).day());
}

bool civil_date_valid(int year, unsigned month, unsigned day) {
  // The ranges are checked before the conversions, as chrono's month and day hold only small
  // values; ok() then refuses zeros and days like 30 February.
  return year >= MIN_YEAR && year <= MAX_YEAR && month <= MONTHS_PER_YEAR && day <= 31 &&
         chr::year_month_day(chr::year(year), chr::month(month), chr::day(day)).ok();
}

namespace {

constexpr unsigned FIRST_YEAR = 1980;  // DOS's first

bool digits(std::string_view s, unsigned* out) {
  unsigned v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + unsigned(ch - '0');
  }
  *out = v;
  return !s.empty();
}

}  // namespace

bool civil_parse_dotted(std::string_view s, CivilDate* d) {
  unsigned day, month, year;
  // The length comes first, so the indexes and substrings stay inside the text.
  if (s.size() != 10 || s[2] != '.' || s[5] != '.') return false;
  if (!digits(s.substr(0, 2), &day) || !digits(s.substr(3, 2), &month) || !digits(s.substr(6, 4), &year)) return false;
  if (year < FIRST_YEAR || !civil_date_valid(int(year), month, day)) return false;
  *d = CivilDate{uint16_t(year), uint8_t(month), uint8_t(day)};
  return true;
}
