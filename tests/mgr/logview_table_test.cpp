// The log table on small day files: first page, both ends, filters, colours, clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "tests/mgr/logview_fixture.h"
#include "textui/input.h"

namespace {

using pc::script::keys;

// Rows on a full table page. The expected record numbers follow from it: with 40 records the last
// page starts at 40 - 17 = 23, and a page up from there starts at 23 - 17 = 6.
constexpr int R = 17;
// Scan code 48h in the high byte, the character '8' in the low byte: the keypad key as the BIOS
// reports it with NumLock on. It has to move the table just as KEY_UP does.
constexpr uint16_t KEYPAD_8 = 0x4838;

// What the table shows: records first..first+count-1 of the file.
struct Expect {
  // The bar is measured at the current record, which after a step up is the top row and not the
  // last one. Up from the last page of 40 makes record 22 the top row, giving 23 * 17 / 40 = 9
  // cells; Up at record 0 gives 17 / 40 = 0, although Home with the same rows showed 7.
  int first, count, bar;
  // These tell where the browse stands, not which records are visible. On a 5-record file Home
  // clears atBottom although every record is still on the screen, and End sets it again while
  // atTop stays true.
  bool atTop, atBottom;
};

struct KeyCase {
  const char* name;
  int records;
  std::vector<uint16_t> keys;  // each followed by a snapshot; the first snapshot is the opening
  // Holds one entry more than keys, because the opening is photographed before the first key.
  std::vector<Expect> shots;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// messages instead of a dump of the struct. It must stay in the same namespace as KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class LogTableKeys : public LogViewTest, public ::testing::WithParamInterface<KeyCase> {};

// The whole session is scripted first and then played by the single browse() call, so shots is
// filled only while browse() runs. A new case needs a snapshot for the opening and one for each
// key, in the order of the keys.
TEST_P(LogTableKeys, ShowsTheExpectedRecords) {
  const KeyCase& c = GetParam();
  auto recs = readings(c.records);
  write_day(recs);
  shot_now();
  for (uint16_t k : c.keys) keys_then_shot({k});
  // Has to be the last key of the script: it is what ends the browse, with -1 as its code.
  keys({KEY_ESC});
  EXPECT_EQ(browse(), -1);
  // Stops the test on a mismatch, since the loop below indexes c.shots by the number of snapshots
  // really taken.
  ASSERT_EQ(shots.size(), c.shots.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const Expect& e = c.shots[i];
    EXPECT_EQ(shots[i].times, times_of(recs, e.first, e.count));
    EXPECT_EQ(shots[i].bar, e.bar);
    EXPECT_EQ(shots[i].atTop, e.atTop);
    EXPECT_EQ(shots[i].atBottom, e.atBottom);
  }
}

// 40 records, D = 240: a page whose last row is record i draws (i + 1) * 17 / 40 bar cells
// (a value of 1 draws two).
INSTANTIATE_TEST_SUITE_P(
    Navigation, LogTableKeys,
    ::testing::Values(
        KeyCase{"OpeningShowsTheLastPage", 40, {}, {{23, R, R, false, true}}},
        KeyCase{"HomeThenUpThenEnd",
                40,
                {KEY_HOME, KEY_UP, KEY_END, KEY_DOWN, KEY_END},
                {{23, R, R, false, true},
                 {0, R, 7, true, false},
                 {0, R, 0, true, false},
                 {23, R, R, false, true},
                 {23, R, R, false, true},
                 {23, R, R, false, true}}},
        KeyCase{"PageUpTwiceReachesTheTop",
                40,
                {KEY_PGUP, KEY_PGUP, KEY_PGUP},
                {{23, R, R, false, true}, {6, R, 9, false, false}, {0, R, 7, true, false}, {0, R, 7, true, false}}},
        KeyCase{"PageDownToTheEndLeavesAShortPage",
                40,
                {KEY_HOME, KEY_PGDN, KEY_PGDN, KEY_PGDN},
                {{23, R, R, false, true},
                 {0, R, 7, true, false},
                 {17, R, 14, false, false},
                 {34, 6, R, false, true},
                 {34, 6, R, false, true}}},
        KeyCase{"DownAndUpByOneRow",
                40,
                {KEY_HOME, KEY_DOWN, KEY_UP, KEY_UP},
                {{23, R, R, false, true},
                 {0, R, 7, true, false},
                 {1, R, 7, false, false},
                 {0, R, 0, true, false},
                 {0, R, 0, true, false}}},
        KeyCase{"PageDownAfterUpStartsWithTheOldTopRow",
                40,
                {KEY_HOME, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_PGDN},
                {{23, R, R, false, true},
                 {0, R, 7, true, false},
                 {1, R, 7, false, false},
                 {2, R, 8, false, false},
                 {1, R, 2, false, false},
                 {2, R, 8, false, false}}},
        KeyCase{"UpFromTheBottom", 40, {KEY_UP}, {{23, R, R, false, true}, {22, R, 9, false, false}}},
        KeyCase{"KeypadWithNumLockMoves", 40, {KEYPAD_8}, {{23, R, R, false, true}, {22, R, 9, false, false}}},
        KeyCase{"ExactlyOnePage",
                R,
                {KEY_HOME, KEY_PGUP, KEY_END},
                {{0, R, 0, true, true}, {0, R, 0, true, false}, {0, R, 0, true, false}, {0, R, 0, true, true}}},
        KeyCase{"ShortFileFitsWithoutBar",
                5,
                {KEY_HOME, KEY_END, KEY_UP, KEY_DOWN, KEY_PGUP, KEY_PGDN},
                {{0, 5, 0, true, true},
                 {0, 5, 0, true, false},
                 {0, 5, 0, true, true},
                 {0, 5, 0, true, true},
                 {0, 5, 0, true, true},
                 {0, 5, 0, true, true},
                 {0, 5, 0, true, true}}},
        KeyCase{"EmptyFile",
                0,
                {KEY_HOME, KEY_END, KEY_DOWN},
                {{0, 0, 0, true, true}, {0, 0, 0, true, false}, {0, 0, 0, true, true}, {0, 0, 0, true, true}}}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Three whole records and five more bytes, one short of the 6 that a record takes: both the rows
// and the record count must leave the fragment out.
TEST_F(LogViewTest, ATornLastRecordIsNeverShown) {
  auto recs = readings(3);
  write_day(recs, 5);
  shot_now();
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].times, times_of(recs, 0, 3));
  EXPECT_EQ(g_lv.cursor.count, 3u);
}

// Both browses share one screen and one shots list, and the test clears neither between them. The
// first leaves a full bar of 17 cells; the 5-record table needs none, so it has to remove the old
// one rather than merely draw nothing.
TEST_F(LogViewTest, ABarOfAnEarlierBrowseGoesWhenTheNewTableFitsOnOnePage) {
  write_day(readings(40));
  shot_now();
  keys({KEY_ESC});
  browse();
  write_day(readings(5));  // the next day file, opened after the same viewer window
  shot_now();
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].bar, R);
  EXPECT_EQ(shots[1].times.size(), 5u);
  EXPECT_EQ(shots[1].bar, 0);
}

struct FarCase {
  const char* name;
  // Must be a multiple of the 6-byte record size, or the tail would be read out of step. The
  // values used are the first such multiples above 2^31 and 2^32: 6 * 357913942 = 2147483652 and 6
  // * 715827883 = 4294967298. Offsets kept in 32 bits, signed or unsigned, would go wrong there.
  int64_t tailAt;  // byte offset of the readings at the end of the (sparse) file
};

class FarRecords : public LogViewTest, public ::testing::WithParamInterface<FarCase> {};

// The head holds exactly one page and the tail 20 records, so Home and End can each fill the table
// without searching through the hundreds of millions of zero records between them.
TEST_P(FarRecords, AreShownAsEveryOtherReaderSeesThem) {
  // A corrupt day file: readings at its start, a hole of zeros, readings far beyond.
  const auto head = readings(R);
  std::vector<FreqRecord> tail;
  for (int i = 0; i < R + 3; ++i) tail.push_back(FreqRecord{uint32_t(500000 + 20 * i), 20050});
  write_day(head);
  // Extends the file with zeros up to tailAt without writing them. It has to come after write_day
  // and before append_day, so that the tail begins exactly at that offset.
  ASSERT_EQ(truncate(host("D/19971025.frq").c_str(), off_t(GetParam().tailAt)), 0);
  append_day(tail);
  shot_now();
  keys_then_shot({KEY_HOME});
  keys_then_shot({KEY_END});
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(g_lv.cursor.length, GetParam().tailAt + 6 * int64_t(tail.size()));
  // The tail has 17 + 3 records, so its last page starts at index 3.
  EXPECT_EQ(shots[0].times, times_of(tail, 3, R));  // the newest page: the far readings
  EXPECT_EQ(shots[0].bar, R);
  EXPECT_EQ(shots[1].times, times_of(head, 0, R));
  EXPECT_EQ(shots[2].times, times_of(tail, 3, R));
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarRecords,
                         ::testing::Values(FarCase{"Past2GiB", 6 * 357913942LL}, FarCase{"Past4GiB", 6 * 715827883LL}),
                         [](const ::testing::TestParamInfo<FarCase>& i) { return std::string(i.param.name); });

// Of records 0 to 49, the 17 divisible by 3 are too low in frequency, which leaves 33 to show. The
// last page is therefore passing[16] to passing[32] and the first passing[0] to passing[16]; the
// two overlap in one row.
TEST_F(LogViewTest, FilteredRecordsAreSkippedAndTheBarCountsToTheLastMatch) {
  // Every third reading lies below 47 Hz; the last ten lie after the time range.
  std::vector<FreqRecord> recs = readings(60);
  for (size_t i = 0; i < recs.size(); i += 3) recs[i].periodUs = 25000;
  write_day(recs);
  // The upper time bound is inclusive: record 49 still passes, and as 49 is not divisible by 3 it
  // is the last match, where the bar must be full.
  filter_set(0, recs[49].ticks);
  std::vector<std::string> passing;
  for (int i = 0; i < 50; ++i)
    if (i % 3) passing.push_back(time_of(recs[size_t(i)].ticks));
  shot_now();
  keys_then_shot({KEY_HOME});
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].times, std::vector<std::string>(passing.end() - R, passing.end()));
  EXPECT_EQ(shots[0].bar, R);  // full at the last passing record, not at the end of the file
  EXPECT_EQ(shots[1].times, std::vector<std::string>(passing.begin(), passing.begin() + R));
}

// The examined counter shows that keys on an empty table do not search the file again: 40 records
// plus two looks past the end make 42. Adding keys to this script can change that number.
TEST_F(LogViewTest, AFilterThatPassesNothingGivesAnEmptyTable) {
  write_day(readings(40, 25000));
  shot_now();
  keys_then_shot({KEY_HOME});
  keys_then_shot({KEY_PGDN});
  keys_then_shot({KEY_UP, KEY_DOWN, KEY_END});
  keys({KEY_ESC});
  browse();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(g_lv.examined, 42u);  // each record once, and twice a look past the end (open, Down)
  for (const TableShot& s : shots) EXPECT_TRUE(s.times.empty());
  EXPECT_TRUE(shots[0].atTop && shots[0].atBottom);
  EXPECT_FALSE(shots[1].atBottom);  // the keys only move the bar
  // "Ждите..." is gone once the searches are over.
  EXPECT_EQ(cells(22, 31, 8), std::string(8, ' '));
}

// No period can satisfy both bounds, so just the no-voltage marker gets through. Every fourth of
// 30 records carries it, indexes 0 to 28, which makes 8 rows and fits on one page.
TEST_F(LogViewTest, MinimumAboveMaximumShowsOnlyReadingsWithoutVoltage) {
  std::vector<FreqRecord> recs = readings(30);
  for (size_t i = 0; i < recs.size(); i += 4) recs[i].periodUs = PERIOD_NO_VOLTAGE;
  write_day(recs);
  g_mgr.settings.filterMinPeriod = 21278;
  g_mgr.settings.filterMaxPeriod = 20000;
  filter_set(0, 1572998);
  shot_now();
  keys({KEY_ESC});
  browse();
  std::vector<std::string> expected;
  for (size_t i = 0; i < recs.size(); i += 4) expected.push_back(time_of(recs[i].ticks));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].times, expected);
  EXPECT_EQ(cells(5, 20, 7), "Нет Uвх"_cp);
  // Attribute bytes hold the background in the high half and the text colour in the low half: 3Eh
  // is yellow on cyan.
  EXPECT_EQ(pc::script::attr_at(5, 20), 0x3E);
}

// The four periods lie between the thresholds, exactly on the lower one (20325, 49.200 Hz), above
// 50 Hz, and at the no-voltage marker. With lowerThrPeriod 0 colouring is off altogether, and the
// marker is shown as an ordinary period, 15.259 Hz. The cells are read after browse() has
// returned, as the table stays on the screen.
TEST_F(LogViewTest, RowsAreColouredByTheThresholds) {
  write_day({{100, 20100}, {200, 20325}, {300, 19990}, {400, PERIOD_NO_VOLTAGE}});
  const struct {
    uint16_t lowerThr;
    std::string text[4];
    uint8_t attr[4];
  } cases[] = {
      {20325, {"49.751", "49.200", "50.025", "Нет Uвх"_cp}, {0x3F, 0x34, 0x34, 0x3E}},
      {0, {"49.751", "49.200", "50.025", "15.259"}, {0x3F, 0x3F, 0x3F, 0x3F}},
  };
  for (const auto& c : cases) {
    g_mgr.settings.lowerThrPeriod = c.lowerThr;
    // Lets the 19990 record through; a minimum period of 20000 would filter out its 50.025 Hz row.
    g_mgr.settings.filterMinPeriod = 19000;
    filter_set(0, 1572998);
    keys({KEY_ESC});
    browse();
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(cells(5 + r, 20, int(c.text[r].size())), c.text[r]) << c.lowerThr << " row " << r;
      EXPECT_EQ(pc::script::attr_at(5 + r, 20), c.attr[r]) << c.lowerThr << " row " << r;
    }
  }
}

// No snapshot follows the third click, because it ends the browse. That click must remain
// unconsumed so that the caller can still find which field was hit: the closing mouse_hit looks at
// it without taking it and gets hotspot 1, the start day.
TEST_F(LogViewTest, ClicksPageTheTableOrEndTheBrowse) {
  auto recs = readings(60);
  write_day(recs);
  shot_now();
  pc::script::click(20, 10);  // lower half: page down (already at the bottom)
  shot_now();
  pc::script::click(6, 10);  // upper half: page up
  shot_now();
  pc::script::click(4, 45);  // the start-day field: the browse ends, the click stays pending
  EXPECT_EQ(browse(), RESULT_CLICK_OUTSIDE);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].times, times_of(recs, 60 - R, R));
  EXPECT_EQ(shots[1].times, times_of(recs, 60 - R, R));
  // One page above the last: 60 - 34 = 26 is the first record shown.
  EXPECT_EQ(shots[2].times, times_of(recs, 60 - 2 * R, R));
  EXPECT_EQ(mouse_hit(HIT_TEST_KEEP, &g_lv.viewer, g_lv.hotspots, VIEWER_HOTSPOTS), 1);
}

TEST_F(LogViewTest, ExitKeysGiveTheirCodes) {
  write_day(readings(3));
  const struct {
    uint16_t key;
    int result;
  } cases[] = {{KEY_ESC, -1},  {KEY_TAB, -2},  {KEY_RIGHT, -256}, {KEY_LEFT, -257},
               {KEY_F2, -258}, {KEY_F3, -259}, {KEY_F4, -260}};
  for (const auto& c : cases) {
    // Enter and 'a' come first to prove that they neither end the browse nor alter its code. If
    // one of them did end it, the keys left over would also spoil the following rounds.
    keys({KEY_ENTER, 'a', c.key});  // keys that are no exit are ignored
    EXPECT_EQ(browse(), c.result) << std::hex << c.key;
  }
}

// No day file is written here, so each open_day_file call brings up the message box, and its
// answer must be queued beforehand. Continuing gives 1; cancelling and Esc both give 16.
TEST_F(LogViewTest, AMissingFileAsksWhereToGo) {
  keys({KEY_ENTER});  // ПРОДОЛЖИТЬ: back to the start day
  EXPECT_EQ(open_day_file(0), 1);
  EXPECT_EQ(g_lv.cursor.handle, -1);
  keys({KEY_RIGHT, KEY_ENTER});  // ОТМЕНИТЬ: the file picker
  EXPECT_EQ(open_day_file(0), 16);
  keys({KEY_ESC});
  EXPECT_EQ(open_day_file(0), 16);
  const char* row;
  // With no file open a fetch has to fail with -1 instead of delivering a row.
  EXPECT_EQ(fetch_record(&row, FETCH_FROM_START, 0, nullptr), -1);
}

}  // namespace
