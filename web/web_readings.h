// The raw readings of a span of up to a day, streamed from the day files as CSV or JSON
// a piece at a time, so a whole dense day (4 M readings) never sits in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "web/web_request.h"

namespace web {

// CSV: "time,period_us,frequency_hz,no_voltage" and one row a reading, e.g.
// "2024-01-31T12:00:00.05,20000,50.0000,0"; no voltage: "...,65535,,1".
// JSON: {"from":"...","to":"...","readings":[["2024-01-31T12:00:00.05",20000,50.0000],...]}
// with null for the frequency of a reading without one. Times in standard time, as the
// day files hold them, to the hundredth of a second; readings in [from, to).
struct WebReadingsStream {
  struct Day {
    CivilDate date;
    std::string path;
    uint32_t ticksFrom = 0, ticksTo = 0;  // [from, to)
  };
  std::vector<Day> days;
  size_t day = 0;
  int fd = -1;
  WebFormat format = WEB_FORMAT_CSV;
  bool begun = false, ended = false, first = true;
  std::string header;
  std::vector<uint8_t> buf;
  size_t bufHead = 0, bufValid = 0;
  std::string pending;  // rendered, not yet handed out
  size_t pendingHead = 0;
};

// Sets up the stream of a checked query over the day files in dDir.
void web_readings_open(WebReadingsStream& s, const std::string& dDir, const WebReadingsQuery& q);
// Up to max bytes of the answer into out: their count, 0 once it is all out, -1 on a
// read error of a day file (the answer is then cut short).
long web_readings_next(WebReadingsStream& s, char* out, size_t max);
void web_readings_close(WebReadingsStream& s);

// "YYYY-MM-DDTHH:MM:SS.cc" of a day and a tick count.
std::string web_tick_time(const CivilDate& d, uint32_t ticks);

}  // namespace web
