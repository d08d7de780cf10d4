/*
 * Checks the text of a table row against printf and the viewer's clock. The frequency is compared
 * for each of the 65536 periods, both from the direct formatter and from the lookup table, and the
 * time for each tick of a day. Both texts have a fixed width and no terminator, so the helpers
 * take six and eight bytes by count.
 */
#include "dbfconv/dbf_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/freq_record.h"
#include "dbfconv/dbf_table.h"

namespace {

std::string freq_text(uint16_t period) {
  char out[6];
  dbf_freq_text(period, out);
  return std::string(out, 6);
}

std::string time_text(uint32_t ticks) {
  char out[8];
  dbf_time_text(ticks, out);
  return std::string(out, 8);
}

// What the column gets from printf: the first six characters, 0-padded.
std::string printf_freq(uint16_t period) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02.3f", period == 0 ? 99.999 : 1000000.0 / period);
  std::string s(buf);
  s.resize(6, '\0');
  return s;
}

TEST(DbfFreqText, KnownPeriods) {
  struct Case {
    uint16_t period;
    const char* text;
  };
  // 1000000 / 25600 is exactly 39.0625, which rounds to 39.062. Period 1 gives 1000000.000, of
  // which the column keeps 100000.
  const Case cases[] = {
      {20000, "50.000"}, {0, "99.999"},     {0xFFFF, "15.259"},
      {10000, "100.00"}, {20325, "49.200"}, {25600, "39.062"},  // an exact half rounds to even
      {1, "100000"},     {10001, "99.990"},
  };
  for (const Case& c : cases) EXPECT_EQ(freq_text(c.period), c.text) << c.period;
}

TEST(DbfFreqText, EveryPeriodAsPrintfGivesIt) {
  const FreqTextTable& table = freq_text_table();
  for (uint32_t p = 0; p < 65536; ++p) {
    std::string want = printf_freq(uint16_t(p));
    ASSERT_EQ(freq_text(uint16_t(p)), want) << p;
    ASSERT_EQ(std::string(table.text[p], 6), want) << p;
  }
}

TEST(DbfTimeText, KnownTicks) {
  struct Case {
    uint32_t ticks;
    const char* text;
  };
  // At about 18.2 ticks a second, tick 9 is 0.49 s and tick 10 is 0.55 s, so the shown second
  // changes near the half.
  const Case cases[] = {{0, "00:00:00"},     {9, "00:00:00"},      {10, "00:00:01"},      {18, "00:00:01"},
                        {65536, "01:00:00"}, {786520, "12:00:00"}, {1573039, "24:00:00"}, {1572998, "23:59:58"}};
  for (const Case& c : cases) EXPECT_EQ(time_text(c.ticks), c.text) << c.ticks;
}

// The whole seconds are those the viewer shows, tenths dropped.
TEST(DbfTimeText, EveryTickOfTheDayAsTheViewerComputesIt) {
  for (uint32_t ticks = 0; ticks < TICKS_PER_DAY; ++ticks) {
    ClockTime c = ticks_to_clock(ticks);
    char want[16];
    std::snprintf(want, sizeof want, "%02u:%02u:%02u", c.hours, c.minutes, c.seconds);
    ASSERT_EQ(time_text(ticks), want) << ticks;
  }
}

TEST(DbfTimeText, TicksFarPastTheDayAreCutToTheColumn) {
  for (uint32_t ticks : {TICKS_PER_DAY * 5u, 0xFFFFFFFFu}) {
    ClockTime c = ticks_to_clock(ticks);
    char want[32];
    std::snprintf(want, sizeof want, "%02u:%02u:%02u", c.hours, c.minutes, c.seconds);
    // Hours of three digits would make nine characters; the column keeps the first eight.
    EXPECT_EQ(time_text(ticks), std::string(want).substr(0, 8)) << ticks;
  }
}

TEST(DbfFormatRows, RowLayout) {
  // Ticks 10 with period 0x4E20 = 20000, then ticks 0x001800AF = 1573039 with period 0xFFFF.
  const uint8_t recs[12] = {10, 0, 0, 0, 0x20, 0x4E, 0xAF, 0x00, 0x18, 0x00, 0xFF, 0xFF};
  uint8_t out[2 * DBF_RECORD_SIZE + DBF_ROWS_SLACK];
  dbf_format_rows(recs, 2, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2 * DBF_RECORD_SIZE), " 00:00:0150.000 24:00:0015.259");
}

}  // namespace
