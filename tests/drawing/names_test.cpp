// The span as the viewer's fields held it, the drawing's file name, and the thresholds.
#include "drawing/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/freq_record.h"
#include "drawing/selection.h"
#include "drawing/thresholds.h"

namespace {

// The text gives back the time that clock_to_ticks was given, so 1572998 reads 24:00:00 here
// although dbf_time_text shows 23:59:58 for it. The file name takes hours and minutes from that
// text and drops the seconds: 10:45:59 becomes 1045.
TEST(DrawNames, SpanTimesAreTheViewersAndNameTheFile) {
  const struct {
    uint32_t startTicks, endTicks;
    const char *start, *end, *stem;
  } cases[] = {
      {0, 1572998, "00:00:00", "24:00:00", "19971025_0000-2400"},
      {clock_to_ticks(10, 15, 0), clock_to_ticks(10, 45, 59), "10:15:00", "10:45:59", "19971025_1015-1045"},
      {clock_to_ticks(23, 59, 59), 1573039, "23:59:59", "24:00:00", "19971025_2359-2400"},
      {1000, 1000, "00:00:55", "00:00:55", "19971025_0000-0000"},  // no whole second gives 1000
  };
  for (auto c : cases) {
    EXPECT_EQ(span_clock_text(c.startTicks), c.start) << c.startTicks;
    EXPECT_EQ(span_clock_text(c.endTicks), c.end) << c.endTicks;
    EXPECT_EQ(drawing_file_stem(DrawRequest{1997, 10, 25, c.startTicks, c.endTicks, 50000, 46996}), c.stem);
  }
}

// The upper threshold is the 16-bit word at offset 2 and the lower one at offset 4, low byte
// first: 0x10, 0x4E is 19984. A word the file doesn't reach keeps its default, 20000 or 20325, but
// a stored zero is taken as zero.
TEST(DrawThresholds, TheSettingsFileGivesWhatItReaches) {
  const struct {
    std::vector<uint8_t> bytes;
    uint16_t upper, lower;
  } cases[] = {
      {{}, 20000, 20325},
      {{0, 0, 0x10, 0x4E}, 19984, 20325},  // four bytes reach the upper threshold only
      {{0, 0, 0x10, 0x4E, 0x66, 0x4F}, 19984, 20326},
      {std::vector<uint8_t>(36, 0), 0, 0},
  };
  for (const auto& c : cases) {
    ThresholdPeriods t = thresholds_from_ini(c.bytes.data(), int(c.bytes.size()));
    EXPECT_EQ(t.upper, c.upper) << c.bytes.size();
    EXPECT_EQ(t.lower, c.lower) << c.bytes.size();
  }
}

TEST(DrawThresholds, ReadingsStopWhenThreeOfTheSlowerIntervalsPassWithoutOne) {
  // Word 0 the deviation in µs; words 3 and 4 the rates outside and inside the thresholds,
  // in cycles of 20 ms. A deviation, or no settings file, lets a steady frequency go
  // unrecorded for minutes.
  const struct {
    std::vector<uint8_t> bytes;
    uint32_t seconds;
  } cases[] = {
      {{}, 300},                                                          // rules not known
      {{0, 0}, MIN_SILENCE_SECONDS},                                      // every cycle
      {{0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0xF4, 0x01}, MIN_SILENCE_SECONDS},  // 20 s and 10 s
      {{4, 0, 0, 0, 0, 0, 0xE8, 0x03, 0xF4, 0x01}, 300},                  // and a deviation
      {{0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0x1E, 0xC3}, 2997},                 // 999 s inside
      {{4, 0, 0, 0, 0, 0, 0xE8, 0x03, 0x1E, 0xC3}, 2997},
  };
  for (const auto& c : cases)
    EXPECT_EQ(silence_seconds(thresholds_from_ini(c.bytes.data(), int(c.bytes.size()))), c.seconds) << c.seconds;
}

}  // namespace
