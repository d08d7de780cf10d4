// Everything a drawing shows, worked out before anything is drawn: the heading texts
// (code page 866), both scales, the thresholds and the reduced readings.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/scales.h"
#include "drawing/selection.h"
#include "drawing/thresholds.h"

struct Threshold {
  bool present = false;
  double hz = 0;
};

struct Sheet {
  std::string title;     // name.txt
  std::string heading;   // day and span
  std::string band;      // filter band and thresholds
  std::string extremes;  // highest and lowest reading of the span with their moments
  std::string count;     // how many readings the trace holds, and how many it leaves out
  std::string withinLegend, outsideLegend, thresholdLegend, outageLegend, silenceLegend;
  std::string hertz, time;
  Threshold upper, lower;
  FrequencyScale frequency;
  uint32_t timeStepSeconds = 1;
  const Selection* selection = nullptr;
};

// title: code page 866 bytes of name.txt (may be empty).
void build_sheet(const Selection& s, const ThresholdPeriods& t, const char* title, Sheet* out);
// The same in two steps: what needs only the request and the axis (s just begun, and
// kept), then, once s holds the readings, what they give.
void build_sheet_frame(const Selection& s, const ThresholdPeriods& t, const char* title, Sheet* out);
void build_sheet_readings(Sheet* out);
