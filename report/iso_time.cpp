/*
 * Writes moments, given as microseconds of standard time since 1970, as ISO 8601 text or as a
 * plain date or clock time. Each function splits the count into a day and a time of day, rounding
 * the day down so that moments before 1970 come out right. UTC is standard time minus the offset.
 */
#include "report/iso_time.h"

#include <chrono>
#include <cstdio>

#include "common/grid_figures.h"
#include "common/time/calendar.h"

namespace {

constexpr int64_t MICROS_PER_DAY = 86400 * US_PER_S, US_PER_TENTH = US_PER_S / 10;

// Writes the last two digits of v; a four-digit year goes through in halves, 2024 as 20 and 24.
void two(std::string* out, unsigned v) {
  out->push_back(char('0' + v / 10 % 10));
  out->push_back(char('0' + v % 10));
}

// Date and time of day of microseconds since 1970, tenths truncated.
void append_moment(std::string* out, int64_t us) {
  int64_t day = us / MICROS_PER_DAY, of = us % MICROS_PER_DAY;
  // Division rounds toward zero, so -1 us gives day 0 and rest -1; this makes it day -1 at
  // 23:59:59.9.
  if (of < 0) of += MICROS_PER_DAY, --day;
  const CivilDate d = civil_date_of(std::chrono::days(day));
  two(out, d.year / 100);
  two(out, d.year % 100);
  out->push_back('-');
  two(out, d.month);
  out->push_back('-');
  two(out, d.day);
  out->push_back('T');
  const auto tenths = unsigned(of / US_PER_TENTH), s = tenths / 10;
  two(out, s / 3600);
  out->push_back(':');
  two(out, s / 60 % 60);
  out->push_back(':');
  two(out, s % 60);
  out->push_back('.');
  out->push_back(char('0' + tenths % 10));
}

}  // namespace

void iso_append_standard(std::string* out, int64_t standardUs, int32_t offsetS) {
  append_moment(out, standardUs);
  // Whole minutes of the offset without its sign: -12600 s gives 210, written as -03:30.
  const unsigned a = unsigned(offsetS < 0 ? -offsetS : offsetS) / 60;
  out->push_back(offsetS < 0 ? '-' : '+');
  two(out, a / 60);
  out->push_back(':');
  two(out, a % 60);
}

void iso_append_utc(std::string* out, int64_t standardUs, int32_t offsetS) {
  append_moment(out, standardUs - int64_t(offsetS) * US_PER_S);
  out->push_back('Z');
}

std::string dotted_date_of(int64_t standardUs) {
  int64_t day = standardUs / MICROS_PER_DAY;
  if (standardUs % MICROS_PER_DAY < 0) --day;
  const CivilDate d = civil_date_of(std::chrono::days(day));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", unsigned(d.day), unsigned(d.month), unsigned(d.year));
  return buf;
}

std::string clock_text_of(int64_t standardUs) {
  int64_t of = standardUs % MICROS_PER_DAY;
  if (of < 0) of += MICROS_PER_DAY;
  const auto s = unsigned(of / US_PER_S);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
  return buf;
}
