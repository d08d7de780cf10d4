// The readings of one day file that a drawing shows, reduced to columns of equal time:
// per column the smallest and largest period (highest and lowest frequency), the first
// and last in reading order, and the spans without input voltage.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/command_line.h"

// The time axis: whole seconds around the selected ticks, cut into columns.
struct TimeAxis {
  uint32_t firstSecond = 0, lastSecond = 1;  // seconds after midnight, lastSecond > firstSecond
  int columns = 1;
};

struct DrawColumn {
  uint32_t count = 0;
  uint16_t minPeriod = 0, maxPeriod = 0;  // highest and lowest frequency
  uint16_t firstPeriod = 0, lastPeriod = 0;
  bool afterOutage = false;  // the voltage was lost between the column before and this one
};

// A moment without input voltage up to the next reading with voltage, in ticks, cut to the
// selected span; neighbouring spans that meet within a column are one.
struct OutageSpan {
  uint32_t fromTicks = 0, toTicks = 0;
};

struct Extreme {
  bool found = false;
  uint16_t period = 0;
  uint32_t ticks = 0;
};

// A start no tick reaches (ticks are 32-bit): the quick way is off.
constexpr uint64_t QUICK_OFF = uint64_t(1) << 32;

struct Selection {
  DrawRequest request;
  TimeAxis axis;
  std::vector<DrawColumn> columns;
  std::vector<OutageSpan> outages;
  uint32_t readings = 0;           // readings with voltage inside the span and the band
  uint32_t noVoltageReadings = 0;  // inside the span
  Extreme highest, lowest;         // earliest of equal readings
  // Reading state.
  std::vector<uint32_t> columnStart;  // first tick of each column, and one past the last
  uint8_t periodKind[65536] = {};
  uint16_t bandFastest = 1, bandSlowest = 0;  // the periods in the band, none when fastest > slowest
  int cursor = 0;                             // the column of the last reading, and its ticks [lo, hi)
  uint32_t cursorLo = 0, cursorHi = 0;
  // Ticks lo .. lo + width go straight into the cursor's column.
  uint64_t quickLo = QUICK_OFF, quickWidth = 0;
  bool inOutage = false;
  bool outageSinceLastReading = false;
  uint32_t outageFrom = 0, outageLast = 0;
};

// Axis of a span of ticks: from the whole second at or before the start to the one at or
// after the end, at least one second.
TimeAxis time_axis(uint32_t startTicks, uint32_t endTicks, int columns);
// Seconds after midnight of a tick count, as a fraction.
double ticks_seconds(uint32_t ticks);
// Column of a tick count on the axis, clamped to the columns.
int axis_column(const TimeAxis& a, uint32_t ticks);

void selection_begin(Selection* s, const DrawRequest& r, int columns);
// n records in their disk form (6 bytes each), in reading order.
void selection_add(Selection* s, const uint8_t* recs, uint32_t n);
// After the last record: an outage still open runs to its last reading.
void selection_end(Selection* s);
