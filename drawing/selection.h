// The readings of one day file that a drawing shows, reduced to columns of equal time:
// per column the smallest and largest period (highest and lowest frequency), the first
// and last in reading order; the spans without input voltage and those without readings.
// Times run on the log table's clock: the timer's ticks read as the table shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/command_line.h"

// The time axis: whole seconds of the clock around the selected ticks, cut into columns.
struct TimeAxis {
  uint32_t firstSecond = 0, lastSecond = 1;  // seconds after midnight, lastSecond > firstSecond
  int columns = 1;
};

struct DrawColumn {
  uint32_t count = 0;
  uint16_t minPeriod = 0, maxPeriod = 0;  // highest and lowest frequency
  uint16_t firstPeriod = 0, lastPeriod = 0;
  // The trace does not join the column before: between them the voltage was lost, a
  // reading lay outside the band, or the readings stopped for a while.
  bool afterBreak = false;
};

// Ticks from .. to, cut to the selected span.
struct TickSpan {
  uint32_t fromTicks = 0, toTicks = 0;
};
// A moment without input voltage up to the next reading with voltage; neighbouring spans
// that meet within a column are one.
using OutageSpan = TickSpan;
// A stretch between two readings (or the span's edge) longer than Selection::silenceTicks
// that crosses a column, while the voltage was not known to be lost.
using SilentSpan = TickSpan;

struct Extreme {
  bool found = false;
  uint16_t period = 0;
  uint32_t ticks = 0;
};

// Readings further apart than this leave a span without readings at the least, whatever
// the recording rates.
constexpr uint32_t MIN_SILENCE_SECONDS = 60;

// A start no tick reaches (ticks are 32-bit): the quick way is off.
constexpr uint64_t QUICK_OFF = uint64_t(1) << 32;

struct Selection {
  DrawRequest request;
  TimeAxis axis;
  std::vector<DrawColumn> columns;
  std::vector<OutageSpan> outages;
  std::vector<SilentSpan> silences;
  uint32_t readings = 0;           // readings with voltage inside the span and the band
  uint32_t outOfBandReadings = 0;  // with voltage inside the span, outside the band
  uint32_t noVoltageReadings = 0;  // inside the span
  Extreme highest, lowest;         // in the band, earliest of equal readings
  Extreme outHighest, outLowest;   // outside the band
  uint32_t silenceTicks = 0;
  // Reading state.
  std::vector<uint32_t> columnStart;  // first tick of each column, and one past the last
  uint8_t periodKind[65536] = {};
  uint16_t bandFastest = 1, bandSlowest = 0;  // the periods in the band, none when fastest > slowest
  int cursor = 0;                             // the column of the last reading, and its ticks [lo, hi)
  uint32_t cursorLo = 0, cursorHi = 0;
  // Ticks lo .. lo + width go straight into the cursor's column.
  uint64_t quickLo = QUICK_OFF, quickWidth = 0;
  bool inOutage = false;
  bool breakSinceLastReading = false;
  uint32_t outageFrom = 0, outageLast = 0;
  uint32_t lastTicks = 0;  // the latest reading of any kind (midnight before the first)
  bool lastLost = false;   // and it said the voltage was lost
};

// Axis of a span of ticks: from the whole second at or before the start to the one at or
// after the end, at least one second.
TimeAxis time_axis(uint32_t startTicks, uint32_t endTicks, int columns);
// The clock's seconds after midnight of a tick count, as a fraction.
double ticks_seconds(uint32_t ticks);
// The highest and lowest reading with voltage in the span, in the band or not.
Extreme span_highest(const Selection& s);
Extreme span_lowest(const Selection& s);
// Column of a tick count on the axis, clamped to the columns.
int axis_column(const TimeAxis& a, uint32_t ticks);

// silenceSeconds: readings further apart mark a span without readings (at least
// MIN_SILENCE_SECONDS).
void selection_begin(Selection* s, const DrawRequest& r, int columns, uint32_t silenceSeconds = MIN_SILENCE_SECONDS);
// n records in their disk form (6 bytes each), in reading order.
void selection_add(Selection* s, const uint8_t* recs, uint32_t n);
// After the last record: an outage still open runs to its last reading.
void selection_end(Selection* s);
