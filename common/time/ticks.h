// BIOS timer ticks: the moments of the day files. The PC's timer divides its 1193180 Hz
// input by 65536, about 18.2065 ticks a second, and its day counter starts again after
// 1800B0h ticks, 2 ms short of 24 hours.
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

constexpr uint32_t TIMER_HZ_NUM = 1193180;                  // the timer's input clock
constexpr uint32_t TIMER_HZ_DEN = 65536;                    // counts of it per tick
using TickPeriod = std::ratio<TIMER_HZ_DEN, TIMER_HZ_NUM>;  // seconds a tick
using Ticks = std::chrono::duration<int64_t, TickPeriod>;

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;  // 1573040: the BIOS day
constexpr uint32_t LAST_TICK_OF_DAY = TICKS_PER_DAY - 1;

// Ticks since midnight of a time of day, truncated as the timer counts them; never past
// the BIOS day's last tick.
constexpr uint32_t ticks_of_time_of_day(std::chrono::milliseconds ofDay) {
  const int64_t t = std::chrono::duration_cast<Ticks>(ofDay).count();
  return t < 0 ? 0 : t > LAST_TICK_OF_DAY ? LAST_TICK_OF_DAY : uint32_t(t);
}

// Where the window of a tick count starts and ends, microseconds from midnight, in exact
// arithmetic; the day's last tick lasts until midnight.
constexpr int64_t CLOCK_DAY_US = 86400 * int64_t(1000000);
constexpr int64_t tick_start_us(uint32_t ticks) {
  return int64_t(uint64_t(ticks) * TIMER_HZ_DEN * 1000000 / TIMER_HZ_NUM);
}
constexpr int64_t tick_end_us(uint32_t ticks) {
  return ticks >= LAST_TICK_OF_DAY ? CLOCK_DAY_US : tick_start_us(ticks + 1);
}
// Seconds of a tick count.
constexpr double ticks_to_seconds(uint32_t ticks) { return double(ticks) * TIMER_HZ_DEN / TIMER_HZ_NUM; }
// Milliseconds of a tick count.
constexpr double ticks_to_ms(uint32_t ticks) { return double(ticks) * (TIMER_HZ_DEN * 1000.0) / TIMER_HZ_NUM; }
// Whole seconds of a tick count, the nearest (a half never occurs), in exact arithmetic.
constexpr uint32_t ticks_to_nearest_second(uint32_t ticks) {
  return uint32_t((uint64_t(ticks) * 2 * TIMER_HZ_DEN + TIMER_HZ_NUM) / (2 * uint64_t(TIMER_HZ_NUM)));
}
// Centiseconds of a tick count and back, truncated; in unsigned arithmetic, as the graph
// takes it record by record.
using CentisecondsPerTick = std::ratio_divide<TickPeriod, std::centi>;
constexpr uint64_t ticks_to_centiseconds(uint32_t ticks) {
  return uint64_t(ticks) * CentisecondsPerTick::num / CentisecondsPerTick::den;
}
constexpr uint64_t centiseconds_to_ticks(uint64_t cs) {
  return cs * CentisecondsPerTick::den / CentisecondsPerTick::num;
}
