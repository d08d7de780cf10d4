// The record search against a plain model that examines every record it is told to:
// random fetches in every mode, with the file growing (torn records included), reopened
// and refiltered in between, must give the same answers, offsets and position values.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mgr/logview/day_file.h"
#include "mgr/logview/logview_state.h"
#include "mgr/shell/mgr_state.h"
#include "tests/mgr/logview_fixture.h"

namespace {

constexpr int64_t REC = 6;

// Reads the file it is given byte for byte, one record per examination, no shortcuts.
struct FetchModel {
  const std::string* file = nullptr;
  RecordFilter filter;
  int64_t offset = 0, length = 0, count = 0, lastMatch = 0;
  bool atTop = false;
  int rows = 17;

  // 1 passes, 0 does not, -1 no record there.
  int examine(int64_t off, FreqRecord* r) const {
    if (off < 0 || off + REC > int64_t(file->size())) return -1;
    *r = freq_record_from_bytes(reinterpret_cast<const uint8_t*>(file->data() + off));
    return record_passes(filter, *r) ? 1 : 0;
  }

  int open(int reopen) {
    const int64_t remembered = length;
    offset = 0;
    length = int64_t(file->size());
    if (reopen == 1 && length == remembered) return OPEN_UNCHANGED;
    count = length / REC;
    lastMatch = 0;
    return OPEN_OK;
  }

  int64_t forward(int32_t n, FreqRecord* r) {
    if (offset + REC * n >= length) return -1;
    int32_t k = 0;
    for (int64_t off = offset; off <= length; off += REC) {
      int e = examine(off, r);
      if (e < 0) return -1;
      if (e && k++ == n) return off;
    }
    return -1;
  }

  int64_t backward(int32_t n, FreqRecord* r) {
    const int64_t need = -REC * n;
    if (need > offset) {
      if (offset != 0) return -1;
      const int64_t end = int64_t(file->size()) / REC * REC;
      if (end < REC) return -1;
      offset = end - REC;
      if (need > offset) return -1;
    }
    int32_t k = 0;
    for (int64_t i = 0; REC * i <= offset && i < count; ++i) {
      int e = examine(offset - REC * i, r);
      if (e < 0) return -1;
      if (e && k-- == n) return offset - REC * i;
    }
    return -1;
  }

  int64_t from_end(int32_t n, FreqRecord* r, int32_t* position) {
    if (REC * (1 - int64_t(n)) > count * REC) return -1;
    int32_t k = 0;
    for (int64_t i = 0; i < count; ++i) {
      offset = count * REC - REC - REC * i;
      int e = examine(offset, r);
      if (e < 0) return -1;
      if (!e) continue;
      if (offset > lastMatch) lastMatch = offset;
      if (k-- == n) return offset;
    }
    *position = 0;
    return -1;
  }

  int64_t from_start(int32_t n, FreqRecord* r) const {
    if (length == 0) return -1;
    for (int64_t idx = n;; idx += n < 0 ? -1 : 1) {
      int e = examine(REC * idx, r);
      if (e < 0) return -1;
      if (e) return REC * idx;
    }
  }

  // -1, or the answer's offset with *r and *position set.
  int64_t fetch(int mode, int32_t n, FreqRecord* r, int32_t* position) {
    int64_t off;
    if (mode == FETCH_FROM_START)
      off = from_start(n, r);
    else if (mode == FETCH_FROM_END)
      off = n > 0 ? -1 : from_end(n, r, position);
    else
      off = n >= 0 ? forward(n, r) : backward(n, r);
    if (off < 0) return -1;
    offset = off;
    if (off == 0) atTop = true;
    int64_t d = lastMatch > 0 ? lastMatch + REC : length;
    if (d <= 0) d = off + REC;
    int64_t v = (off + REC) * rows / d;
    *position = int32_t(v == 0 && off != 0 ? 1 : v);
    return off;
  }
};

class LogFetchModel : public LogViewTest {
 protected:
  std::string file;
  FetchModel model;

  void append(const std::string& bytes) {
    file += bytes;
    append_bytes(bytes);
  }

  // A reading that passes only some filters: mostly plain, some low, some without voltage.
  static FreqRecord reading(std::mt19937& rng, uint32_t ticks) {
    static const uint16_t periods[] = {20100, 25000, 25000, 25000, 25000, 25000, PERIOD_NO_VOLTAGE, 0};
    return FreqRecord{ticks, periods[rng() % 8]};
  }

  void refilter(std::mt19937& rng, uint32_t ticks) {
    static const uint16_t maxPeriods[] = {21276, 21276, 30000, 19000};  // the last passes only FFFFh
    g_mgr.settings.filterMaxPeriod = maxPeriods[rng() % 4];
    // The whole day, or a window around the newest reading, so that the readings
    // appended next may be the first to pass.
    const uint32_t a = ticks - 20 * (rng() % 20), b = ticks + 20 * (rng() % 40);
    if (rng() % 2)
      filter_set(0, 1572998);
    else
      filter_set(a, b);
    model.filter = g_lv.filter;
  }

  void run(uint32_t seed) {
    std::mt19937 rng(seed);
    file.clear();
    write_day({});
    model = FetchModel{};
    model.file = &file;
    model.rows = g_lv.tableRows;
    uint32_t ticks = 1000;
    std::string torn;  // the rest of a record still being written
    refilter(rng, ticks);
    ASSERT_EQ(open_day_file(0), OPEN_OK);
    model.open(0);

    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      const unsigned what = rng() % 20;
      if (what < 3) {  // the recorder appends, perhaps stopping inside a record
        std::string bytes = torn;
        torn.clear();
        for (unsigned i = rng() % 8; i > 0; --i, ticks += 20) bytes += bytes_of(reading(rng, ticks));
        if (rng() % 3 == 0) {
          const std::string rec = bytes_of(reading(rng, ticks));
          ticks += 20;
          const size_t cut = 1 + rng() % 5;
          bytes += rec.substr(0, cut);
          torn = rec.substr(cut);
        }
        append(bytes);
      } else if (what == 3) {
        const int reopen = int(rng() % 2);
        ASSERT_EQ(open_day_file(reopen), model.open(reopen));
      } else if (what == 4) {
        refilter(rng, ticks);
      } else {
        const int mode = int(rng() % 3) - 1;
        int32_t n = rng() % 2 ? int32_t(rng() % 41) - 20 : int32_t(rng() % 5) - 2;
        if (mode == FETCH_FROM_END) n = -int32_t(rng() % 20);
        if (mode == FETCH_FROM_START && rng() % 2) { n = int32_t(rng() % 5); }
        g_lv.flags.atTop = model.atTop = false;
        const char* row = nullptr;
        int32_t pos = -7, modelPos = -7;
        FreqRecord expected{};
        const int got = fetch_record(&row, mode, n, &pos);
        const int64_t want = model.fetch(mode, n, &expected, &modelPos);
        ASSERT_EQ(got >= 0, want >= 0) << "mode " << mode << " n " << n;
        EXPECT_EQ(int64_t(g_lv.cursor.offset), model.offset) << "mode " << mode << " n " << n;
        EXPECT_EQ(pos, modelPos) << "mode " << mode << " n " << n;
        EXPECT_EQ(int64_t(g_lv.cursor.lastMatch), model.lastMatch);
        EXPECT_EQ(g_lv.flags.atTop, model.atTop);
        if (got >= 0) { EXPECT_EQ(std::string(row, 10), tick_time_text(expected.ticks)); }
      }
    }
  }
};

TEST_F(LogFetchModel, EveryModeAnswersAsAFullSearchWhileTheFileGrows) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    run(seed);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

}  // namespace
