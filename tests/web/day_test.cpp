// Day files as min/max columns against a record-by-record model of the same reduction.
#include "web/web_day.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/freq_record.h"

namespace {

using namespace web;

// Checks the day reduction and its JSON against results worked out independently. put writes
// six-byte records, low byte first: four bytes of ticks, then two of period. model reduces the
// same bytes one record at a time, and expect_columns compares its columns with those of the code
// under test. One test feeds a generated day in pieces and then out of order; the other goes
// through a real file to the exact JSON text.
void put(std::vector<uint8_t>& b, uint32_t ticks, uint16_t period) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(ticks >> (8 * i)));
  b.push_back(uint8_t(period));
  b.push_back(uint8_t(period >> 8));
}

std::vector<WebColumn> model(const std::vector<uint8_t>& b, int n) {
  std::vector<WebColumn> cols(static_cast<size_t>(n));
  for (size_t i = 0; i + 6 <= b.size(); i += 6) {
    FreqRecord r = freq_record_from_bytes(&b[i]);
    // The product needs 64 bits: tick 1573039 with 8000 columns gives 12584312000, which divides
    // down to column 7999. Ticks past the day's end go to the last column, so c stays below n.
    uint64_t c = r.ticks >= TICKS_PER_DAY ? n - 1 : uint64_t(r.ticks) * n / TICKS_PER_DAY;
    WebColumn& k = cols[c];
    if (r.periodUs == 0 || r.periodUs == PERIOD_NO_VOLTAGE) {
      ++k.noVoltage;
      continue;
    }
    // The first reading sets both ends, whatever the fields held before it.
    if (k.readings == 0 || r.periodUs < k.fastestUs) k.fastestUs = r.periodUs;
    if (k.readings == 0 || r.periodUs > k.slowestUs) k.slowestUs = r.periodUs;
    ++k.readings;
  }
  return cols;
}

void expect_columns(const WebDayColumns& got, const std::vector<WebColumn>& want, const char* what) {
  ASSERT_EQ(got.columns.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got.columns[i].readings, want[i].readings) << what << " column " << i;
    EXPECT_EQ(got.columns[i].noVoltage, want[i].noVoltage) << what << " column " << i;
    // A column without readings has no meaningful extremes, so they are not compared.
    if (want[i].readings) {
      EXPECT_EQ(got.columns[i].fastestUs, want[i].fastestUs) << what << " column " << i;
      EXPECT_EQ(got.columns[i].slowestUs, want[i].slowestUs) << what << " column " << i;
    }
  }
}

// A dense day (a reading every cycle at times, sparse at others), voltage lost now and
// then, readings past 24:00 by the tick clock; in order, then shuffled in places.
TEST(WebDayColumns, EqualTheModelInOrderAndOutOfIt) {
  std::mt19937 rng(7);
  std::vector<uint8_t> b;
  uint32_t t = 0;
  while (t < TICKS_PER_DAY + 30) {
    uint16_t p = uint16_t(19900 + rng() % 200);
    if (rng() % 5000 == 0) p = PERIOD_NO_VOLTAGE;
    if (rng() % 20000 == 0) p = 0;
    put(b, t, p);
    // Steps of 0 or 1 repeat ticks; steps of 1 to 40 thin the day out. The stretch from tick
    // 1500000 is dense (15 % 3 is 0), so the ticks just past the day's end are reached one by one.
    t += (t / 100000) % 3 == 0 ? rng() % 2 : 1 + rng() % 40;
  }
  for (int n : {1, 7, 600, 1200, 8000}) {
    WebDayColumns d;
    web_day_begin(d, n);
    // Fed in uneven pieces as the reads bring them.
    for (size_t at = 0; at < b.size();) {
      // Pieces are whole records, 6 to 420000 bytes, so a column's extremes must carry over
      // between calls.
      size_t piece = std::min(b.size() - at, size_t(6 * (1 + rng() % 70000)));
      web_day_add(d, &b[at], uint32_t(piece / 6));
      at += piece;
    }
    expect_columns(d, model(b, n), "in order");
  }
  std::vector<uint8_t> shuffled = b;
  for (int k = 0; k < 2000; ++k) {
    size_t i = 6 * (rng() % (b.size() / 6)), j = 6 * (rng() % (b.size() / 6));
    for (int x = 0; x < 6; ++x) std::swap(shuffled[i + x], shuffled[j + x]);
  }
  WebDayColumns d;
  web_day_begin(d, 1200);
  web_day_add(d, shuffled.data(), uint32_t(shuffled.size() / 6));
  expect_columns(d, model(shuffled, 1200), "shuffled");
}

TEST(WebDayColumns, FileAndJson) {
  char dir[] = "/tmp/webdayXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/20240131.frq";
  std::vector<uint8_t> b;
  put(b, 0, 20000);
  put(b, 10, 20325);                  // 49.2 Hz, column 0
  put(b, 786520, PERIOD_NO_VOLTAGE);  // noon: column 1, no voltage only
  put(b, 1573039, 19900);             // the last tick: column 1
  b.push_back(0x55);                  // a cut record is not read
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  WebDayColumns d;
  ASSERT_EQ(web_day_read(path, 2, d), 0);
  EXPECT_TRUE(d.haveFile);
  EXPECT_EQ(d.records, 4u);
  std::string json = web_day_json(CivilDate{2024, 1, 31}, d);
  // "readings" includes the no-voltage record, 2 + 1 + 1 = 4, while "count" leaves it out. The
  // shortest period gives maxHz: 1000000 / 19900 = 50.2513.
  EXPECT_EQ(json,
            "{\"date\":\"2024-01-31\",\"columns\":2,\"secondsPerColumn\":43200.0000,\"file\":true,\"readings\":4,"
            "\"noVoltageReadings\":1,\"maxHz\":50.2513,\"minHz\":49.2005,\"t\":[0.00,43200.00],"
            "\"max\":[50.0000,50.2513],\"min\":[49.2005,50.2513],\"count\":[2,1],\"noVoltage\":[0,1]}");
  // A missing day is a result, not an error. d still describes the earlier file, so haveFile must
  // be reset by the read.
  ASSERT_EQ(web_day_read(std::string(dir) + "/20240201.frq", 3, d), 0);
  EXPECT_FALSE(d.haveFile);
  EXPECT_NE(web_day_json(CivilDate{2024, 2, 1}, d).find("\"file\":false"), std::string::npos);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
