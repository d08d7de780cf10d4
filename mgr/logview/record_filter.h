// Which readings the log table shows, and the text of one table row.
#pragma once

#include <cstdint>

#include "common/freq_record.h"

struct RecordFilter {
  uint32_t startTicks = 0;
  uint32_t endTicks = 0;
  uint16_t filterMaxPeriod = 0;  // largest period shown (lowest frequency)
  uint16_t filterMinPeriod = 0;  // smallest period shown (highest frequency)
};

inline bool record_passes(const RecordFilter& f, const FreqRecord& r) {
  return r.ticks >= f.startTicks && r.ticks <= f.endTicks && r.periodUs >= f.filterMinPeriod &&
         (r.periodUs <= f.filterMaxPeriod || r.periodUs == PERIOD_NO_VOLTAGE);
}

// How the frequency of a row is shown: plain, red (outside the thresholds), yellow "Нет Uвх".
enum class RowKind : uint8_t { Plain, Marked, NoVoltage };

constexpr uint8_t ROW_ATTR_MARKED = 0x04;
constexpr uint8_t ROW_ATTR_NO_VOLTAGE = 0x0E;

// The text of the last fetched record: "hh:mm:ss.t " and the frequency part with its
// colour codes, plus the pieces the printout needs.
struct RowText {
  char text[48] = {};
  int length = 0;  // of text, control codes included
  RowKind kind = RowKind::Plain;
  char time[24] = {};  // the first 10 characters of text
  char freq[16] = {};  // the frequency part without control codes
};

// Thresholds as the resident works with them (periods; lowerThr 0 switches colouring off).
struct Thresholds {
  uint16_t upperThrPeriod = 0;
  uint16_t lowerThrPeriod = 0;
};

RowKind row_kind(const Thresholds& t, uint16_t periodUs);
// Frequency of a period as the table shows it ("%02.3f"; period 0 reads 99.999).
void frequency_text(uint16_t periodUs, char* out, int size);
void format_row(const FreqRecord& r, const Thresholds& t, RowText* row);
