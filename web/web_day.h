// A day file as min/max columns over the day: the extremes of each column's readings
// gathered with record_extremes, as the graph program gathers its columns, and the
// no-voltage readings counted apart so that a span without voltage can be marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/web_request.h"

namespace web {

struct WebColumn {
  uint16_t fastestUs = 0;  // the shortest real period (highest frequency); 0 when none
  uint16_t slowestUs = 0;  // the longest real period
  uint32_t readings = 0;   // real readings
  uint32_t noVoltage = 0;  // readings with the input voltage lost (or period 0)
};

struct WebDayColumns {
  std::vector<WebColumn> columns;
  uint64_t records = 0;
  bool haveFile = false;
};

void web_day_begin(WebDayColumns& d, int columns);
// Adds n records in their disk form (6 bytes each), in any order.
void web_day_add(WebDayColumns& d, const uint8_t* recs, uint32_t n);
// The columns of the day file at path (no file: haveFile false, no readings). 0, or -1
// with errno when the file is there but cannot be read.
int web_day_read(const std::string& path, int columns, WebDayColumns& out);
// Seconds after midnight where column i of n starts.
double web_column_start_sec(int i, int n);

// The JSON answer of /api/day:
// {"date":"YYYY-MM-DD","columns":N,"secondsPerColumn":S,"file":true,"readings":R,
//  "noVoltageReadings":V,"maxHz":F|null,"minHz":F|null,
//  "t":[...],"max":[...],"min":[...],"count":[...],"noVoltage":[...]}
// t in seconds after midnight (standard time), frequencies in Hz, null where a column
// holds no real reading.
std::string web_day_json(const CivilDate& date, const WebDayColumns& d);

}  // namespace web
