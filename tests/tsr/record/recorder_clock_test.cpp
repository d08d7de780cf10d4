/*
 * Feeds host clock readings to the recorder's clock and checks the moments it gives, then turns
 * moments into a date and a tick of the day. Following the host keeps state between readings, so
 * their order matters; making a stamp depends on the moment alone. Together they keep recorded
 * time from running backwards when the host is set back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tsr/record/recorder_clock.h"

namespace {

constexpr int64_t HOUR = 3600 * 1000;

StandardMs at_ms(int64_t ms) { return StandardMs(std::chrono::milliseconds(ms)); }
StandardMs at_local(const pc::LocalTime& t) {
  return standard_time_of({t.year, t.month, t.day}, std::chrono::milliseconds(t.msOfDay));
}

TEST(RecorderClock, FollowsTheHostForwardAndRunsAtHalfSpeedAfterASetBack) {
  struct Case {
    const char* what;
    std::vector<int64_t> host, moment;
  };
  // Far enough from zero that going back an hour stays positive.
  const int64_t t = 1000 * HOUR;
  // After a set-back the moment holds, then advances half of what the host does until the host has
  // caught up. In "caught up", the host goes from t-100 to t+50, so 150 ms become 75; the next 50
  // ms bring both to t+100. In "set back twice", 40 ms give 20, the second set-back holds at t+20,
  // and 100 ms give 50 more.
  const Case cases[] = {
      {"steady", {t, t + 20, t + 40}, {t, t + 20, t + 40}},
      {"a step forward is followed", {t, t + 20, t + HOUR}, {t, t + 20, t + HOUR}},
      {"the same reading twice", {t, t + 20, t + 20, t + 40}, {t, t + 20, t + 20, t + 40}},
      {"an hour back, then half speed", {t, t - HOUR, t - HOUR + 20, t - HOUR + 40}, {t, t, t + 10, t + 20}},
      {"caught up, then the host again", {t, t - 100, t + 50, t + 100, t + 120}, {t, t, t + 75, t + 100, t + 120}},
      {"set back twice", {t, t - 100, t - 60, t - 200, t - 100}, {t, t, t + 20, t + 20, t + 70}},
  };
  for (const Case& c : cases) {
    // A fresh clock takes its first reading as it is.
    tsr::RecorderClock clock;
    for (size_t i = 0; i < c.host.size(); ++i)
      EXPECT_EQ(tsr::recorder_clock_follow(clock, at_ms(c.host[i])), at_ms(c.moment[i])) << c.what << ", reading " << i;
  }
}

TEST(RecorderClock, MomentsGiveTheDayAndTheTick) {
  struct Case {
    pc::LocalTime at;
    tsr::DateKey date;
    uint32_t ticks;
  };
  // A day has 1573040 ticks, and fractions are dropped: noon is 786520, the last millisecond falls
  // in tick 1573039, and one second is 18.2 ticks, so 18.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0}, 19700101, 0},
      {{2024, 2, 29, 0, 12 * HOUR}, 20240229, 786520},
      {{2024, 12, 31, 0, 24 * HOUR - 1}, 20241231, 1573039},
      {{2100, 3, 1, 0, 1000}, 21000301, 18},
  };
  for (const Case& c : cases) {
    tsr::Stamp s = tsr::stamp_at(at_local(c.at));
    EXPECT_EQ(s.date, c.date);
    EXPECT_EQ(s.ticks, c.ticks) << c.date;
  }
  // The next moment after the last of a day is the first of the next.
  tsr::Stamp next = tsr::stamp_at(at_local({2024, 12, 31, 0, 24 * HOUR - 1}) + std::chrono::milliseconds(1));
  EXPECT_EQ(next.date, 20250101u);
  EXPECT_EQ(next.ticks, 0u);
}

}  // namespace
