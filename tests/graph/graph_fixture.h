// Small fixtures for the graph program: a data folder of day files and a prepared view.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include "common/time/ticks.h"
#include "graph/graph_run.h"
#include "graph/graph_state.h"
#include "graph/scale.h"
#include "pc/dos.h"
#include "pc/gfx.h"

namespace graph_test {

struct Rec {
  uint32_t ticks;
  uint16_t period;
};

// Smallest tick count at or after a time of day (centiseconds).
inline uint32_t ticks_at(uint32_t cs) {
  uint32_t t = uint32_t(centiseconds_to_ticks(cs));
  while (ticks_to_cs(t) < cs) ++t;
  return t;
}

inline uint16_t period_of(double hz) { return uint16_t(1000000.0 / hz); }

inline DateTime at(int day, int month, int year, int h = 0, int m = 0, int s = 0, int cs = 0) {
  return DateTime{uint8_t(day), uint8_t(month), uint16_t(year), uint8_t(h), uint8_t(m), uint8_t(s), uint8_t(cs)};
}

// A fresh data folder under the test temp dir, a headless screen, a clean program state.
class GraphFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A short (8.3) folder name: a long one would be reached through a ~N alias, and the
    // aliases of folders other tests make at the same time can change under it.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "gXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    hostDir = pattern;
    dos::dos_reset();
    graph_reset();
    ASSERT_EQ(gfx::gfx_open_offscreen(), gfx::GFX_OK);
    dataDir = dos::dos_path_from_host(hostDir.string());
  }
  void TearDown() override {
    gfx::gfx_close();
    std::filesystem::remove_all(hostDir);
  }

  // Records of the given frequencies placed in a column, as load_columns places them.
  void put(int column, std::initializer_list<float> values) {
    ColumnSummary& c = g_graph.columns[column];
    for (float f : values) {
      if (c.max == -1.0f) {
        c.first = f;
        c.min = 1000.0f;
      }
      if (c.max < f) c.max = f;
      if (c.min > f) c.min = f;
      c.count++;
      c.last = f;
    }
    g_graph.recordsLoaded += uint32_t(values.size());
  }

  void write_day(int day, int month, int year, const std::vector<Rec>& recs, int extraBytes = 0) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d%02d%02d.frq", year, month, day);
    std::ofstream f(hostDir / name, std::ios::binary);
    for (const Rec& r : recs) {
      uint8_t b[6] = {uint8_t(r.ticks),       uint8_t(r.ticks >> 8), uint8_t(r.ticks >> 16),
                      uint8_t(r.ticks >> 24), uint8_t(r.period),     uint8_t(r.period >> 8)};
      f.write(reinterpret_cast<const char*>(b), 6);
    }
    for (int i = 0; i < extraBytes; ++i) f.put('\x55');
  }

  // The view for a range as the program sets it up (limits 50.2 / 49.8 unless told).
  void view(const DateTime& start, const DateTime& end, float upper = 50.2f, float lower = 49.8f) {
    GraphRun run;
    run.start = start;
    run.end = end;
    run.upperLimitHz = upper;
    run.lowerLimitHz = lower;
    run.title = "T";
    run.dataDir = dataDir.c_str();
    graph_setup_view(run);
    ASSERT_EQ(choose_scale(start, end), 0);
  }

  std::filesystem::path hostDir;
  std::string dataDir;
};

}  // namespace graph_test
