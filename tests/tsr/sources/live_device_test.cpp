// A live device that comes and goes, on a clock the test moves.
#include "tsr/sources/live_device.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<tsr::SourceNews, std::string>> g_said;
void remember(tsr::SourceNews rank, const std::string& text) { g_said.emplace_back(rank, text); }

tsr::HostTime at(double sec) { return tsr::HostTime{tsr::HostSeconds{sec}}; }

TEST(LiveDevice, GoneTriedEverySecondWithNoInputCyclesMeanwhileAndToldOnce) {
  g_said.clear();
  tsr::LiveDevice d;
  tsr::SourceStats stats;
  std::vector<tsr::SourceCycle> out;
  tsr::live_init(d, "serial:/dev/ttyUSB0", 50);
  tsr::live_failed(d, at(10), "No such file or directory");  // not there at the start
  EXPECT_FALSE(tsr::live_due(d, at(10.5)));
  EXPECT_TRUE(tsr::live_due(d, at(11)));
  EXPECT_EQ(tsr::live_closed_text(d),
            ", not open (No such file or directory): no-input readings until it opens, tried every second");

  // No-input cycles of 20 ms from the first call on, each ending on its own moment.
  tsr::live_no_input(d, at(10), out, stats);
  EXPECT_TRUE(out.empty());
  tsr::live_no_input(d, at(10.105), out, stats);
  ASSERT_EQ(out.size(), 5u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_FALSE(out[i].sample.voltage);
    EXPECT_NEAR(std::get<tsr::HostTime>(out[i].end).time_since_epoch().count(), 10.02 + 0.02 * double(i), 1e-9);
  }

  // Opening at last is news, but no reopening; going and coming back is both.
  tsr::live_opened(d, at(11), stats, remember);
  EXPECT_FALSE(tsr::live_due(d, at(20)));
  tsr::live_lost(d, at(12), "closed at the other end", stats, remember);
  EXPECT_FALSE(tsr::live_due(d, at(12.9)));
  EXPECT_TRUE(tsr::live_due(d, at(13)));
  tsr::live_opened(d, at(13), stats, remember);
  EXPECT_EQ(stats.losses, 1u);
  EXPECT_EQ(stats.reopens, 1u);
  const std::vector<std::pair<tsr::SourceNews, std::string>> said = {
      {tsr::SOURCE_NOTICE, "serial:/dev/ttyUSB0 is open now"},
      {tsr::SOURCE_WARNING,
       "serial:/dev/ttyUSB0 is gone (closed at the other end); no-input readings until it is back"},
      {tsr::SOURCE_NOTICE, "serial:/dev/ttyUSB0 is back"},
  };
  EXPECT_EQ(g_said, said);
}

TEST(LiveDevice, CycleMomentsNeverGoBackNorPastTheQuestion) {
  tsr::LiveDevice d;
  tsr::SourceStats stats;
  std::vector<tsr::SourceCycle> out;
  tsr::live_init(d, "alsa:default", 50);
  tsr::live_cycle(d, {true, 20000}, at(5.0), at(5.1), out, stats);
  tsr::live_cycle(d, {true, 20000}, at(4.9), at(5.1), out, stats);  // before the last one
  tsr::live_cycle(d, {true, 20000}, at(5.3), at(5.2), out, stats);  // after the question
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(std::get<tsr::HostTime>(out[0].end), at(5.0));
  EXPECT_EQ(std::get<tsr::HostTime>(out[1].end), at(5.0));
  EXPECT_EQ(std::get<tsr::HostTime>(out[2].end), at(5.2));
  EXPECT_EQ(stats.cycles, 3u);
}

// Nothing delivered for a second is a lost device, whatever its calls said meanwhile; a
// stream just opened gets three seconds for its first frames (a sound server's start).
TEST(LiveDevice, SilentForASecondIsStalledANewStreamWaitsLonger) {
  struct Step {
    double at;
    bool delivers, stalled;
  };
  const Step steps[] = {{10.0, false, false}, {12.9, false, false}, {13.1, false, true}, {13.2, true, false},
                        {14.1, false, false}, {14.3, false, true},  {14.3, true, false}, {15.2, false, false}};
  tsr::LiveDevice d;
  tsr::SourceStats stats;
  tsr::live_init(d, "alsa:pulse", 50);
  EXPECT_FALSE(tsr::live_stalled(d, at(100)));  // not open: nothing to lose
  tsr::live_opened(d, at(10), stats, nullptr);
  for (const Step& s : steps) {
    if (s.delivers) tsr::live_delivered(d, at(s.at));
    EXPECT_EQ(tsr::live_stalled(d, at(s.at)), s.stalled) << s.at;
  }
  // Reopened: the new stream waits for its first frames again.
  tsr::live_lost(d, at(16.5), "no frames for 1 s", stats, nullptr);
  EXPECT_FALSE(tsr::live_stalled(d, at(17)));
  tsr::live_opened(d, at(17.5), stats, nullptr);
  EXPECT_FALSE(tsr::live_stalled(d, at(20.4)));
  EXPECT_TRUE(tsr::live_stalled(d, at(20.6)));
}

}  // namespace
