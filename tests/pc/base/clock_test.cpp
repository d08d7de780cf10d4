// The PC's clock runs in local standard time, as the recorder stamps its day files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "pc/clock.h"

namespace {

// Summer time all year: standard time UTC+12, summer time UTC+13.
constexpr const char* ALWAYS_SUMMER = "XST-12XDT-13,J1/0,J365/25";

class TimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz = tz != nullptr;
    if (tz) oldTz = tz;
    setenv("TZ", ALWAYS_SUMMER, 1);
    tzset();
    pc::clock_use_real();
  }
  void TearDown() override {
    if (hadTz)
      setenv("TZ", oldTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool hadTz = false;
  std::string oldTz;
};

// Seconds of the day and the day of a UTC moment shifted by an offset.
struct Civil {
  int day, secOfDay;
};
Civil utc_plus(time_t t, int hours) {
  time_t s = t + hours * 3600;
  tm u{};
  gmtime_r(&s, &u);
  return {u.tm_mday, u.tm_hour * 3600 + u.tm_min * 60 + u.tm_sec};
}

void expect_near(const pc::LocalTime& got, const Civil& want, const char* what) {
  EXPECT_EQ(got.day, want.day) << what;
  // Within two seconds: the two readings of the clock are not the same instant.
  int sec = int(got.msOfDay / 1000);
  int diff = (sec - want.secOfDay + 86400 + 43200) % 86400 - 43200;
  EXPECT_LE(std::abs(diff), 2) << what << ": " << sec << " s of the day, expected " << want.secOfDay;
}

TEST_F(TimeZone, ThePcsClockKeepsStandardTimeTheWallClockSummerTime) {
  const time_t now = time(nullptr);
  expect_near(pc::clock_now(), utc_plus(now, 12), "clock_now");
  expect_near(pc::clock_wall_now(), utc_plus(now, 13), "clock_wall_now");
}

TEST_F(TimeZone, StandardLocalTimeOfAMomentInSummer) {
  const time_t moment = 1782864000;  // 2026-07-01 00:00:00 UTC
  const tm lt = pc::standard_local_time(moment);
  EXPECT_EQ(lt.tm_year + 1900, 2026);
  EXPECT_EQ(lt.tm_mon + 1, 7);
  EXPECT_EQ(lt.tm_mday, 1);
  EXPECT_EQ(lt.tm_hour, 12);
  EXPECT_EQ(lt.tm_isdst, 0);
}

TEST_F(TimeZone, AUtcMomentWithTheStandardOffsetIsTheMomentThePcsClockReads) {
  EXPECT_EQ(pc::clock_standard_offset(), std::chrono::hours(12));
  const StandardMs fromUtc = standard_time_of_utc(std::chrono::system_clock::now(), pc::clock_standard_offset());
  const StandardMs read = pc::clock_standard_now();
  // Within two seconds: the two readings of the clock are not the same instant.
  EXPECT_LE(std::chrono::abs(read - fromUtc), std::chrono::seconds(2));
  const pc::LocalTime t = pc::clock_now();
  EXPECT_EQ(day_ticks_of(read).date, (CivilDate{t.year, t.month, t.day}));
}

TEST(Clock, TheVirtualClocksMomentAndTicks) {
  pc::clock_use_virtual(2024, 2, 29, 12 * 3600 * 1000);
  EXPECT_EQ(pc::clock_standard_now(), standard_time_of({2024, 2, 29}, std::chrono::hours(12)));
  EXPECT_EQ(pc::clock_ticks(), 786520u);
  EXPECT_EQ(pc::clock_now().dayOfWeek, 4);  // a Thursday
  pc::clock_advance_ms(12 * 3600 * 1000 - 1);
  EXPECT_EQ(pc::clock_ticks(), LAST_TICK_OF_DAY);
  pc::clock_advance_ms(1);
  EXPECT_EQ(day_ticks_of(pc::clock_standard_now()), (DayTicks{{2024, 3, 1}, 0}));
  pc::clock_use_real();
}

TEST(Clock, TheHostsMonotonicClockInItsThreeForms) {
  // Each form lies between the nanosecond readings before and after it.
  for (int i = 0; i < 1000; ++i) {
    const std::chrono::nanoseconds a = pc::clock_host_ns();
    const double s = pc::clock_host_seconds();
    const uint64_t ms = pc::clock_host_ms();
    const std::chrono::nanoseconds b = pc::clock_host_ns();
    ASSERT_LE(a, b);
    ASSERT_LE(double(a.count()) * 1e-9, s + 1e-6);
    ASSERT_GE(double(b.count()) * 1e-9, s - 1e-6);
    ASSERT_LE(uint64_t(a.count() / 1000000), ms);
    ASSERT_LE(ms, uint64_t(b.count() / 1000000));
  }
}

}  // namespace
