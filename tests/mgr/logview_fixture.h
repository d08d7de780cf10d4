// Shared set-up of the log-viewer tests: the viewer's windows on a scripted screen,
// a day file C:\D\19971025.frq made of fixture records, and snapshots of the table.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "tests/mgr/shell_test_support.h"

struct TableShot {
  std::vector<std::string> times;  // shown rows, top to bottom, empty rows left out
  int bar = 0;                     // filled cells of the position bar
  bool atTop = false, atBottom = false;
};

class LogViewTest : public MgrTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // n readings 20 ticks apart from tick 1000, all with the given period.
  static std::vector<FreqRecord> readings(int n, uint16_t period = 20100);
  // The day file's bytes; a torn record adds the first `extra` bytes of one more.
  void write_day(const std::vector<FreqRecord>& recs, int extra = 0);
  void append_day(const std::vector<FreqRecord>& recs, int extra = 0);
  void append_bytes(const std::string& bytes);
  static std::string bytes_of(const FreqRecord& r);

  // The time text the table shows for ticks.
  static std::string time_of(uint32_t ticks);
  static std::vector<std::string> times_of(const std::vector<FreqRecord>& recs, int first, int count);

  static TableShot table_now();
  // Keys, then (once they were handled) a snapshot into shots.
  void keys_then_shot(std::initializer_list<uint16_t> keys);
  void shot_now();  // a snapshot at this point of the script
  // Opens the day file and runs the table as the viewer does; the browse result.
  int browse();

  std::vector<TableShot> shots;
};

// The time text the table shows for ticks.
std::string tick_time_text(uint32_t ticks);

// Screen cells of an absolute row as code page 866 bytes.
std::string cells(int row, int col, int len);
