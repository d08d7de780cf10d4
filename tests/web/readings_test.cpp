// Readings of a span streamed from the day files, whole, in small pieces and across midnight.
#include "web/web_readings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/freq_record.h"

namespace {

using namespace web;

// Tests the stream that turns day files into CSV or JSON text. Folder makes a temporary directory,
// day writes records into it in the six-byte file layout, and the destructor deletes those files
// before the directory, which must be empty to go. query builds the span, and all_of drains an
// opened stream through a buffer of a chosen size, so the same text can be demanded in tiny or
// large pieces.
struct Folder {
  char dir[32] = "/tmp/webrdXXXXXX";
  std::vector<std::string> files;
  Folder() { mkdtemp(dir); }
  ~Folder() {
    for (const std::string& f : files) unlink(f.c_str());
    rmdir(dir);
  }
  void day(const char* name, const std::vector<FreqRecord>& recs) {
    std::string p = std::string(dir) + "/" + name;
    FILE* f = std::fopen(p.c_str(), "wb");
    for (const FreqRecord& r : recs) {
      uint8_t b[6] = {uint8_t(r.ticks),       uint8_t(r.ticks >> 8), uint8_t(r.ticks >> 16),
                      uint8_t(r.ticks >> 24), uint8_t(r.periodUs),   uint8_t(r.periodUs >> 8)};
      std::fwrite(b, 1, 6, f);
    }
    std::fclose(f);
    files.push_back(p);
  }
};

// Collects pieces until the stream returns 0. A negative result fails the test and also ends the
// loop. The piece is not treated as a terminated string, so its length comes from n.
std::string all_of(WebReadingsStream& s, size_t piece) {
  std::string out;
  std::vector<char> buf(piece);
  for (;;) {
    long n = web_readings_next(s, buf.data(), buf.size());
    EXPECT_GE(n, 0);
    if (n <= 0) break;
    out.append(buf.data(), size_t(n));
  }
  return out;
}

// The parse results are not looked at, so pass well-formed moments.
WebReadingsQuery query(const char* from, const char* to, WebFormat f) {
  WebReadingsQuery q;
  web_parse_moment(from, q.from);
  web_parse_moment(to, q.to);
  q.format = f;
  return q;
}

TEST(WebReadings, SpanAcrossMidnightAsCsvAndJson) {
  Folder d;
  // Noon (the first tick of 12:00:00), 23:59:57.80 and the day's last tick on the 31st;
  // the first second of the 1st.
  d.day("20240131.frq", {{786521, 20000}, {1573000, 20325}, {1573039, PERIOD_NO_VOLTAGE}});
  // A tick is 86400 / 1573040, about 0.0549 seconds. Tick 18 is at 0.988 seconds, inside a span
  // ending at 00:00:01; tick 1000 is at 54.9 seconds, outside it.
  d.day("20240201.frq", {{0, 19999}, {18, 20001}, {1000, 20000}});
  WebReadingsStream s;
  web_readings_open(s, d.dir, query("2024-01-31T12:00:01", "2024-02-01T00:00:01", WEB_FORMAT_CSV));
  // Seven bytes are less than a row, so rows are split between calls. Times are cut, not rounded,
  // to hundredths: the last tick is at 59.945 seconds and prints as 59.94.
  EXPECT_EQ(all_of(s, 7),
            "time,period_us,frequency_hz,no_voltage\n"
            "2024-01-31T23:59:57.80,20325,49.2005,0\n"
            "2024-01-31T23:59:59.94,65535,,1\n"
            "2024-02-01T00:00:00.00,19999,50.0025,0\n"
            "2024-02-01T00:00:00.98,20001,49.9975,0\n");
  web_readings_close(s);
  // The same tick 786521, at 12:00:00.05, was left out above by a start of 12:00:01 and is the one
  // reading here.
  web_readings_open(s, d.dir, query("2024-01-31T12:00:00", "2024-01-31T12:00:01", WEB_FORMAT_JSON));
  EXPECT_EQ(all_of(s, 1 << 16),
            "{\"from\":\"2024-01-31T12:00:00\",\"to\":\"2024-01-31T12:00:01\",\"readings\":"
            "[[\"2024-01-31T12:00:00.05\",20000,50.0000]]}\n");
  web_readings_close(s);
  // A day without a file, and a span without readings.
  web_readings_open(s, d.dir, query("2024-01-30T00:00:00", "2024-01-30T10:00:00", WEB_FORMAT_JSON));
  // A missing day file gives an empty list, not a failure.
  EXPECT_EQ(all_of(s, 100), "{\"from\":\"2024-01-30T00:00:00\",\"to\":\"2024-01-30T10:00:00\",\"readings\":[]}\n");
  web_readings_close(s);
}

TEST(WebReadings, AWholeDenseDayStreamsEveryReading) {
  Folder d;
  std::vector<FreqRecord> recs;
  // Every third tick makes 524347 records. The last has tick 1573038 and period 19950 + 38 =
  // 19988.
  for (uint32_t t = 0; t < TICKS_PER_DAY; t += 3) recs.push_back({t, uint16_t(19950 + t % 100)});
  d.day("20240131.frq", recs);
  WebReadingsStream s;
  web_readings_open(s, d.dir, query("2024-01-31T00:00:00", "2024-02-01T00:00:00", WEB_FORMAT_CSV));
  std::string csv = all_of(s, 65536);
  web_readings_close(s);
  size_t rows = 0;
  for (char c : csv) rows += c == '\n';
  // One line more than the records, for the CSV header.
  EXPECT_EQ(rows, recs.size() + 1);
  // The search starts before the final newline, so it finds the one that ends the row before and
  // the cut yields the last row alone.
  EXPECT_EQ(
      csv.substr(csv.rfind('\n', csv.size() - 2) + 1),
      web_tick_time(CivilDate{2024, 1, 31}, recs.back().ticks) + "," + std::to_string(recs.back().periodUs) + "," +
          [&] {
            char hz[16];
            std::snprintf(hz, sizeof hz, "%.4f", period_to_hz(recs.back().periodUs));
            return std::string(hz);
          }() +
          ",0\n");
}

}  // namespace
