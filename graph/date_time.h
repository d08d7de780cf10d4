// Points in time and intervals of the graph program, with exact integer arithmetic
// on dates (Julian day numbers) and centiseconds.
#pragma once

#include <cstdint>

#include "common/time/ticks.h"

// A point in time, or, in the same shape, an interval (unused fields 0).
struct DateTime {
  uint8_t day = 0;    // 1..31 (0 reads as the last day of the month before)
  uint8_t month = 0;  // 1..12
  uint16_t year = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
  bool operator==(const DateTime&) const = default;
};

constexpr uint32_t CS_PER_DAY = 8640000;
constexpr uint32_t CS_PER_HOUR = 360000;
constexpr uint32_t CS_PER_MINUTE = 6000;
constexpr uint32_t CS_PER_SECOND = 100;

// Centiseconds since midnight of the time fields.
uint32_t time_of_day_cs(const DateTime& t);
// Sets the time fields from centiseconds since midnight (hour not reduced modulo 24).
void set_time_of_day_cs(DateTime* t, uint32_t cs);

// Julian day number of day, month, year (month 1..12).
int32_t day_number(const DateTime& t);
// Writes day, month and year of a day number; the time fields stay.
void date_from_day_number(int32_t n, DateTime* t);

// Centiseconds since midnight of a tick count, truncated (not reduced to one day).
inline uint64_t ticks_to_cs(uint32_t ticks) { return ticks_to_centiseconds(ticks); }
// Writes the time fields for ticks since midnight.
void ticks_to_time(uint32_t ticks, DateTime* t);

// t += a centiseconds (t normalised on entry).
void add_centiseconds(DateTime* t, uint32_t a);
// src + a centiseconds; src unchanged.
DateTime offset_by_centiseconds(uint32_t a, const DateTime& src);
// *out = a - b in centiseconds; 0, or -1 when a is earlier than b.
int centiseconds_between(const DateTime& a, const DateTime& b, uint32_t* out);
// t += iv (sign > 0) or t -= iv (sign <= 0), field by field, then the date normalised.
void add_interval(DateTime* t, const DateTime& iv, int sign);
