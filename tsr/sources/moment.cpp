/*
 * Converts between epoch seconds and local text through the C library's time zone rules, and turns
 * epoch seconds into a standard-time stamp with the clock's standard offset. Parsing checks the
 * shape first and the calendar after, and writes its result only on success.
 */
#include "tsr/sources/moment.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "pc/clock.h"

namespace tsr {
StandardMs standard_time_of_epoch(double epochSec) {
  using Seconds = std::chrono::duration<double>;
  return standard_time_of_utc(std::chrono::sys_time<Seconds>(Seconds(epochSec)), pc::clock_standard_offset());
}

bool parse_local_moment(const std::string& text, double* epochSec) {
  int y, mo, d, h, mi, s, used = 0;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return false;
  // sscanf's %d would also take blanks and signs, so " 1" or "+1" is turned away here.
  for (size_t i = 0; i < text.size(); ++i)
    if (i != 4 && i != 7 && i != 10 && i != 13 && i != 16 && (text[i] < '0' || text[i] > '9')) return false;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19)
    return false;
  struct tm tm {};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
  tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  // Lets mktime work out whether daylight saving applies at that date.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // mktime moves 31 April on to 1 May; such a moment does not exist.
  if (t == time_t(-1) || tm.tm_year != y - 1900 || tm.tm_mon != mo - 1 || tm.tm_mday != d || tm.tm_min != mi ||
      tm.tm_sec != s)
    return false;
  *epochSec = double(t);
  return true;
}

std::string format_local_moment(double epochSec) {
  // A cast alone would turn -0.5 into second 0 instead of -1.
  time_t s = time_t(std::floor(epochSec));
  struct tm tm {};
  localtime_r(&s, &tm);
  char b[80];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return b;
}

}  // namespace tsr
