/*
 * Generates day files of frequency readings into a temporary folder and reads them back as bytes.
 * The date given to history_make is excluded: the files cover the days before it, so two days up
 * to 1 March 2024 are 28 and 29 February. The same arguments must give the same bytes, and the
 * flag before the error string decides whether existing files may be replaced.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/pc/mux/server_fixture.h"
#include "tsr/service/history.h"

namespace {

// A file that cannot be opened yields an empty vector, which the tests below use to show that a
// day was not written.
std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(History, DateArithmetic) {
  struct Case {
    CivilDate from;
    int days;
    CivilDate to;
  };
  // The century years differ: 2000 is a leap year, 1900 is not, so a day after 28 February 1900 is
  // 1 March.
  const Case cases[] = {
      {{2024, 3, 1}, -1, {2024, 2, 29}}, {{2023, 3, 1}, -1, {2023, 2, 28}}, {{2024, 1, 1}, -1, {2023, 12, 31}},
      {{2000, 2, 28}, 1, {2000, 2, 29}}, {{1900, 2, 28}, 1, {1900, 3, 1}},  {{2024, 12, 31}, 1, {2025, 1, 1}},
      {{2024, 1, 10}, -3, {2024, 1, 7}},
  };
  for (const Case& c : cases) {
    CivilDate d = civil_add_days(c.from, c.days);
    EXPECT_EQ(d.year, c.to.year);
    EXPECT_EQ(d.month, c.to.month);
    EXPECT_EQ(d.day, c.to.day) << c.from.year << "-" << int(c.from.month) << "-" << int(c.from.day);
  }
}

TEST(History, DaysEndingYesterdayInOrderAndTheSameEachTime) {
  TempDir dir;
  std::string d = dir.path() + "/D", err;
  //                           dev  upper  lower  out  in  cal  noise
  const ResidentParams p = {4, 20000, 20325, 50, 250, 0, 2};
  ASSERT_EQ(tsr::history_make(d, 2, {2024, 3, 1}, tsr::GRID_CE, 3, p, false, &err), 0) << err;
  std::vector<uint8_t> a = slurp(d + "/20240228.frq"), b = slurp(d + "/20240229.frq");
  EXPECT_TRUE(slurp(d + "/20240301.frq").empty());  // today belongs to the live recorder
  for (const std::vector<uint8_t>* f : {&a, &b}) {
    // Records are six bytes long, so this asks for more than 1000 readings a day and no partial
    // record at the end.
    ASSERT_GT(f->size(), 6000u);
    ASSERT_EQ(f->size() % 6, 0u);
    uint32_t prev = 0;
    for (size_t i = 0; i < f->size(); i += 6) {
      FreqRecord r = freq_record_from_bytes(&(*f)[i]);
      if (i == 0) {
        EXPECT_EQ(uint32_t(r.ticks), 0u);  // each day starts with a reading at midnight
      }
      // Equal ticks are allowed for neighbouring readings; going backwards is not.
      ASSERT_GE(uint32_t(r.ticks), prev);
      ASSERT_LT(uint32_t(r.ticks), TICKS_PER_DAY);
      prev = r.ticks;
    }
  }
  // The files exist by now, so this second run needs the replace flag.
  ASSERT_EQ(tsr::history_make(d, 2, {2024, 3, 1}, tsr::GRID_CE, 3, p, true, &err), 0);
  EXPECT_EQ(slurp(d + "/20240229.frq"), b);
  EXPECT_EQ(tsr::history_make(d, 0, {2024, 3, 1}, tsr::GRID_CE, 3, p, true, &err), -1);
}

// A day file already there may be a real recording: without replace nothing is written.
TEST(History, KeepsEveryDayFileThatIsThereUnlessToldToReplace) {
  TempDir dir;
  std::string d = dir.path() + "/D", err;
  const ResidentParams p = {4, 20000, 20325, 50, 250, 0, 2};
  ASSERT_EQ(tsr::history_make(d, 1, {2024, 3, 1}, tsr::GRID_CE, 3, p, false, &err), 0) << err;
  // Six bytes, the size of one record, so a generated day is easily told from it by length.
  const std::vector<uint8_t> recorded = {0, 0, 0, 0, 0x20, 0x4e};
  {
    std::ofstream f(d + "/20240229.frq", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(recorded.data()), std::streamsize(recorded.size()));
  }
  // The span is 27 to 29 February and just its last day exists, so the check has to cover all the
  // days before the first one is written.
  EXPECT_EQ(tsr::history_make(d, 3, {2024, 3, 1}, tsr::GRID_CE, 3, p, false, &err), tsr::HISTORY_DAY_EXISTS);
  EXPECT_NE(err.find("20240229.frq"), std::string::npos) << err;
  EXPECT_EQ(slurp(d + "/20240229.frq"), recorded);
  EXPECT_TRUE(slurp(d + "/20240227.frq").empty());  // not even the days before it
  ASSERT_EQ(tsr::history_make(d, 3, {2024, 3, 1}, tsr::GRID_CE, 3, p, true, &err), 0) << err;
  EXPECT_GT(slurp(d + "/20240229.frq").size(), recorded.size());
  EXPECT_FALSE(slurp(d + "/20240227.frq").empty());
}

}  // namespace
