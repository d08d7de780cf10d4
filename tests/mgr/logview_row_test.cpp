// Which records the table shows and how a row reads.
#include <gtest/gtest.h>

#include <string>

#include "mgr/logview/record_filter.h"
#include "pc/cp866.h"

namespace {

// The default filter: the whole day, 47.00 to 50.00 Hz.
constexpr RecordFilter DAY{0, 1572998, 21278, 20000};
constexpr Thresholds THRESHOLDS{20000, 20325};

TEST(LogRecordFilter, TimeAndFrequencyBounds) {
  const struct {
    RecordFilter f;
    FreqRecord r;
    bool passes;
  } cases[] = {
      {DAY, {0, 20000}, true},
      {DAY, {1572998, 21278}, true},
      {DAY, {1572999, 20100}, false},  // the last two seconds of the day lie beyond 24:00:00
      {DAY, {100, 19999}, false},      // above 50 Hz
      {DAY, {100, 21279}, false},      // below 47 Hz
      {DAY, {100, PERIOD_NO_VOLTAGE}, true},
      {DAY, {100, 0}, false},
      {{786499, 786499, 21278, 20000}, {786499, 20100}, true},
      {{786500, 786499, 21278, 20000}, {786499, 20100}, false},
      // minimum period above the maximum: only readings without voltage pass
      {{0, 1572998, 20000, 21278}, {100, 20500}, false},
      {{0, 1572998, 20000, 21278}, {100, PERIOD_NO_VOLTAGE}, true},
      {{0, 1572998, 21278, 0}, {100, 0}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(record_passes(c.f, c.r), c.passes) << c.r.ticks << " " << c.r.periodUs;
}

std::string text_of(FreqRecord r, Thresholds t) {
  RowText row;
  format_row(r, t, &row);
  EXPECT_EQ(row.length, int(std::string(row.text).size()));
  return std::string(row.text, size_t(row.length));
}

TEST(LogRowText, TimeThenColouredFrequency) {
  const struct {
    FreqRecord r;
    Thresholds t;
    std::string text;
    RowKind kind;
  } cases[] = {
      {{786520, 20100}, THRESHOLDS, "12:00:00.4 49.751", RowKind::Plain},
      {{0, 20000}, THRESHOLDS, std::string("00:00:00.5 \x01\x04") + "50.000\x02", RowKind::Marked},
      {{18, 20325}, THRESHOLDS, std::string("00:00:01.4 \x01\x04") + "49.200\x02", RowKind::Marked},
      {{65536, 20324}, THRESHOLDS, "01:00:00.0 49.203", RowKind::Plain},
      {{1573039, PERIOD_NO_VOLTAGE},
       THRESHOLDS,
       std::string("24:00:00.4 \x01\x0e") + "Нет Uвх"_cp + "\x02",
       RowKind::NoVoltage},
      {{10, 0}, THRESHOLDS, std::string("00:00:01.0 \x01\x04") + "99.999\x02", RowKind::Marked},
      // lowerThrPeriod 0: nothing is coloured, no voltage reads as its period
      {{9, PERIOD_NO_VOLTAGE}, {20000, 0}, "00:00:00.9 15.259", RowKind::Plain},
      {{9, 25000}, {20000, 0}, "00:00:00.9 40.000", RowKind::Plain},
      {{9, 10000}, THRESHOLDS, std::string("00:00:00.9 \x01\x04") + "100.000\x02", RowKind::Marked},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(c.r, c.t), c.text) << c.r.ticks;
    EXPECT_EQ(row_kind(c.t, c.r.periodUs), c.kind) << c.r.periodUs;
  }
}

TEST(LogRowText, PiecesForThePrintout) {
  RowText row;
  format_row({1573039, PERIOD_NO_VOLTAGE}, THRESHOLDS, &row);
  EXPECT_STREQ(row.time, "24:00:00.4");
  EXPECT_STREQ(row.freq, "Нет Uвх"_cp);
  format_row({0xFFFFFFFFu, 1}, THRESHOLDS, &row);  // garbage stays within the row
  EXPECT_EQ(std::string(row.time).size(), 10u);
  EXPECT_STREQ(row.freq, "1000000.000");
}

}  // namespace
