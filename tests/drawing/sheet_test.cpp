// What a drawing's heading says and which frequencies its axis must hold.
#include "drawing/sheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/cp866.h"

namespace {

// One log record before packing. ticks is the time of day in timer ticks, 655433 showing as
// 10:00:00.4 in the heading test; period is in microseconds, so 20000 is 50.000 Hz, and 0xFFFF
// marks lost input voltage.
struct Rec {
  uint32_t ticks, period;
};

std::unique_ptr<Selection> select(const std::vector<Rec>& recs, uint32_t lowMhz, uint32_t highMhz) {
  auto s = std::make_unique<Selection>();
  // The request takes the high limit before the low one, the reverse of this function's
  // parameters. The fixed span of ticks 600000 to 700000 takes in every record used in these
  // tests.
  selection_begin(s.get(), DrawRequest{1997, 10, 25, 600000, 700000, highMhz, lowMhz}, 100);
  // Six bytes a record, low byte first: four of ticks, two of period. A period of 20366 (0x4F8E)
  // goes in as 8E 4F.
  std::vector<uint8_t> b;
  for (const Rec& r : recs)
    for (uint32_t v : {r.ticks, r.ticks >> 8, r.ticks >> 16, r.ticks >> 24, r.period, r.period >> 8})
      b.push_back(uint8_t(v));
  selection_add(s.get(), b.data(), uint32_t(recs.size()));
  selection_end(s.get());
  return s;
}

TEST(DrawSheet, TheAxisTakesTheThresholdsNearTheReadingsAndInTheBand) {
  const struct {
    const char* name;
    std::vector<Rec> recs;
    uint32_t lowMhz, highMhz;
    bool upperShown, lowerShown;
  } cases[] = {
      {"both around the readings", {{655433, 20366}, {660000, 19960}}, 46996, 50500, true, true},
      {"the lower one far below", {{655433, 20030}, {660000, 20000}}, 46996, 50000, true, false},
      {"the lower one outside the band", {{655433, 20284}, {660000, 20243}}, 49250, 50500, false, false},
      {"no readings, only lost voltage", {{655433, 0xFFFF}, {660000, 0xFFFF}}, 46996, 50000, true, true},
      {"no readings in a band far below", {{655433, 20000}}, 45000, 46000, false, false},
  };
  for (const auto& c : cases) {
    auto s = select(c.recs, c.lowMhz, c.highMhz);
    Sheet sheet;
    // These periods are thresholds of 50.000 and 49.200 Hz, the values checked below. In the third
    // case the readings are 49.300 and 49.400 Hz, so 50.000 must stay off the axis although the
    // band reaches 50.500.
    build_sheet(*s, ThresholdPeriods{20000, 20325}, "", &sheet);
    const FrequencyScale& f = sheet.frequency;
    EXPECT_EQ(f.bottomMhz <= 50000 && f.topMhz >= 50000, c.upperShown) << c.name;
    EXPECT_EQ(f.bottomMhz <= 49200 && f.topMhz >= 49200, c.lowerShown) << c.name;
    if (!s->readings) {  // nothing to draw: the band itself
      EXPECT_LE(f.bottomMhz, int64_t(c.lowMhz)) << c.name;
      EXPECT_GE(f.topMhz, int64_t(c.highMhz)) << c.name;
    }
  }
}

TEST(DrawSheet, TheHeadingNamesTheDaySpanBandAndExtremes) {
  // Two records share the highest frequency, 50.100 Hz; the expected Fmax time is that of the
  // first, at tick 660000.
  auto s = select({{655433, 20366}, {660000, 19960}, {665000, 19960}}, 46996, 50500);
  Sheet sheet;
  // A lower period of 0 means no lower threshold: the band line prints a dash for it and
  // lower.present stays false.
  build_sheet(*s, ThresholdPeriods{20000, 0}, "Подстанция"_cp, &sheet);
  EXPECT_EQ(cp866::to_utf8(sheet.title), "Подстанция");
  // The span and the moments on the log table's clock.
  EXPECT_EQ(cp866::to_utf8(sheet.heading), "График изменения частоты 25.10.1997 с 09:09:15.7 по 10:40:48.3");
  EXPECT_EQ(cp866::to_utf8(sheet.band), "Частоты от 46.996 до 50.500 Гц, пороги - и 50.000 Гц");
  EXPECT_EQ(cp866::to_utf8(sheet.extremes), "Fmax=50.100Гц в 10:04:11.3, Fmin=49.101Гц в 10:00:00.4");
  EXPECT_FALSE(sheet.lower.present);

  EXPECT_EQ(cp866::to_utf8(sheet.count), "Отсчетов в полосе: 3, вне полосы: 0, без входного напряжения: 0");

  // The extremes of the whole span, those the band leaves out said to be so.
  auto narrow = select({{655433, 20366}, {660000, 19960}, {665000, 20100}}, 49500, 50000);
  // The same sheet is filled again, so the texts checked here must replace those of the build
  // before. Only 20100, which is 49.751 Hz, falls within 49.500 to 50.000.
  build_sheet(*narrow, ThresholdPeriods{20000, 0}, "", &sheet);
  EXPECT_EQ(cp866::to_utf8(sheet.extremes),
            "Fmax=50.100Гц в 10:04:11.3 (вне полосы), Fmin=49.101Гц в 10:00:00.4 (вне полосы)");
  EXPECT_EQ(cp866::to_utf8(sheet.count), "Отсчетов в полосе: 1, вне полосы: 2, без входного напряжения: 0");

  auto lost = select({{655433, 0xFFFF}}, 46996, 50500);
  build_sheet(*lost, ThresholdPeriods{}, "", &sheet);
  EXPECT_EQ(cp866::to_utf8(sheet.extremes), "Fmax=Нет Uвх, Fmin=Нет Uвх");
}

}  // namespace
