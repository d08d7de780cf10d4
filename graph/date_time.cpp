/*
 * Does calendar and clock arithmetic on DateTime by splitting it into a day number and
 * centiseconds of the day. day_number and date_from_day_number are inverses for valid dates, and
 * the other date calculations go through them, so month lengths and leap years are handled nowhere
 * else. The clock conversions leave the date alone, while the additions carry time overflow into
 * the day number.
 */
#include "graph/date_time.h"

uint32_t time_of_day_cs(const DateTime& t) {
  return t.hour * CS_PER_HOUR + t.minute * CS_PER_MINUTE + t.second * CS_PER_SECOND + t.hundredths;
}

// The hour is not reduced modulo 24, so cs should lie within one day; a full day gives hour 24.
void set_time_of_day_cs(DateTime* t, uint32_t cs) {
  t->hour = uint8_t(cs / CS_PER_HOUR);
  t->minute = uint8_t(cs % CS_PER_HOUR / CS_PER_MINUTE);
  t->second = uint8_t(cs % CS_PER_MINUTE / CS_PER_SECOND);
  t->hundredths = uint8_t(cs % CS_PER_SECOND);
}

// Algorithm 199 of the Collected Algorithms of the ACM, Gregorian calendar.
int32_t day_number(const DateTime& t) {
  int32_t m = t.month, y = t.year;
  // Years run from March, so January and February count as months 10 and 11 of the year before and
  // a leap day falls last. The term (153 * m + 2) / 5 is the days before month m: 0 for March, 31
  // for April. 1 March 2000 gives 730485 + 1 + 1721119 = 2451605.
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  m -= 3;
  int32_t c = y / 100, r = y % 100;
  return ((146097 * c) >> 2) + ((1461 * r) >> 2) + (153 * m + 2) / 5 + t.day + 1721119;
}

void date_from_day_number(int32_t n, DateTime* t) {
  int32_t j = 4 * (n - 1721119) - 1;
  int32_t c = j / 146097;
  // Setting the low two bits makes the remainder four times the day within the century plus 3, the
  // form the division by 1461 needs. For 2451605, j is 2921943, c is 20 and k is 3, which leads
  // back to 1 March 2000.
  int32_t k = (j % 146097) | 3;
  int32_t y = k / 1461;
  int32_t d = ((k % 1461) + 4) >> 2;
  int32_t s = 5 * d - 3;
  int32_t m = s / 153;
  t->day = uint8_t(((s % 153) + 5) / 5);
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  t->month = uint8_t(m);
  t->year = uint16_t(100 * c + y);
}

void ticks_to_time(uint32_t ticks, DateTime* t) {
  uint64_t cs = ticks_to_cs(ticks);
  t->hour = uint8_t(cs / CS_PER_HOUR);
  t->minute = uint8_t(cs % CS_PER_HOUR / CS_PER_MINUTE);
  t->second = uint8_t(cs % CS_PER_MINUTE / CS_PER_SECOND);
  t->hundredths = uint8_t(cs % CS_PER_SECOND);
}

// Splits a into hundredths, seconds, minutes, hours and days, adding each carry before the next
// field is tested. 23:59:59.50 plus 75 ripples through to 00:00:00.25 of the next day.
void add_centiseconds(DateTime* t, uint32_t a) {
  int32_t n = day_number(*t);
  // One carry per field is enough: each field and its addend are below the field's limit.
  t->hundredths = uint8_t(t->hundredths + a % 100);
  if (t->hundredths >= 100) {
    t->second++;
    t->hundredths -= 100;
  }
  a /= 100;
  t->second = uint8_t(t->second + a % 60);
  if (t->second >= 60) {
    t->minute++;
    t->second -= 60;
  }
  a /= 60;
  t->minute = uint8_t(t->minute + a % 60);
  if (t->minute >= 60) {
    t->hour++;
    t->minute -= 60;
  }
  a /= 60;
  t->hour = uint8_t(t->hour + a % 24);
  if (t->hour >= 24) {
    t->hour -= 24;
    n++;
  }
  a /= 24;
  date_from_day_number(n + int32_t(a), t);
}

DateTime offset_by_centiseconds(uint32_t a, const DateTime& src) {
  DateTime t = src;
  add_centiseconds(&t, a);
  return t;
}

// Gives a minus b, or -1 with out untouched when b is later. From 23:59:50 to 00:00:10 the next
// day is 8641000 - 8639000 = 2000.
int centiseconds_between(const DateTime& a, const DateTime& b, uint32_t* out) {
  int32_t na = day_number(a), nb = day_number(b);
  if (nb > na) return -1;
  uint32_t ta = time_of_day_cs(a) + uint32_t(na - nb) * CS_PER_DAY;
  uint32_t tb = time_of_day_cs(b);
  if (tb > ta) return -1;
  *out = ta - tb;
  return 0;
}

// The fields of iv are amounts, not a date, so its day and month may be 0. A sign of 0 subtracts,
// like a negative one.
void add_interval(DateTime* t, const DateTime& iv, int sign) {
  // Signed working copies: a day may go to 0 or below before the date is normalised.
  int hs = t->hundredths, s = t->second, mi = t->minute, h = t->hour;
  int d = t->day, mo = t->month, y = t->year;
  if (sign > 0) {
    hs += iv.hundredths;
    if (hs >= 100) {
      hs -= 100;
      s++;
    }
    s += iv.second;
    if (s >= 60) {
      s -= 60;
      mi++;
    }
    mi += iv.minute;
    if (mi >= 60) {
      mi -= 60;
      h++;
    }
    h += iv.hour;
    if (h > 23) {
      h -= 24;
      d++;
    }
    d += iv.day;
    mo += iv.month;
    y += iv.year;
  } else {
    hs -= iv.hundredths;
    if (hs < 0) {
      hs += 100;
      s--;
    }
    s -= iv.second;
    if (s < 0) {
      s += 60;
      mi--;
    }
    mi -= iv.minute;
    if (mi < 0) {
      mi += 60;
      h--;
    }
    h -= iv.hour;
    if (h < 0) {
      h += 24;
      d--;
    }
    d -= iv.day;
    mo -= iv.month;
    y -= iv.year;
  }
  // Months are settled before the day, because the day is counted from the first of the resulting
  // month.
  while (mo > 12) {
    mo -= 12;
    y++;
  }
  while (mo < 1) {
    mo += 12;
    y--;
  }
  t->hundredths = uint8_t(hs);
  t->second = uint8_t(s);
  t->minute = uint8_t(mi);
  t->hour = uint8_t(h);
  t->year = uint16_t(y);
  t->month = uint8_t(mo);
  // day_number is linear in the day, so a day outside the month (even 0 or below) rolls over.
  DateTime probe = *t;
  // The day is added as an int because the uint8_t field cannot hold a negative one. 31 January
  // 2023 plus a month is 1 February plus 30 days, 3 March; day 0 of March is the last of February.
  probe.day = 1;
  date_from_day_number(day_number(probe) + d - 1, t);
}
