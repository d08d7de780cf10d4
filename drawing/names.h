// How a drawing names its span: the times as the viewer's fields hold them, and the
// file name D\yyyymmdd_hhmm-hhmm of the day and the span.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/command_line.h"

struct SpanClock {
  unsigned hours = 0, minutes = 0, seconds = 0;
};

// The time of day that the viewer turned into these ticks (24:00:00 for 1572998); for
// ticks no whole second gives, the second that holds them.
SpanClock span_clock(uint32_t ticks);
uint32_t span_clock_seconds(uint32_t ticks);
// "hh:mm:ss".
std::string span_clock_text(uint32_t ticks);
// "yyyymmdd_hhmm-hhmm".
std::string drawing_file_stem(const DrawRequest& r);
