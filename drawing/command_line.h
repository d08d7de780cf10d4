// The command line of tirvadrw as the log viewer composes it:
// "dd.mm.yyyy endTicks startTicks highestMilliherz lowestMilliherz".
#pragma once

#include <cstdint>

struct DrawRequest {
  uint16_t year = 0;
  uint8_t month = 0, day = 0;
  uint32_t startTicks = 0, endTicks = 0;  // readings with start <= ticks <= end
  uint32_t highMhz = 0, lowMhz = 0;       // readings with low <= frequency <= high
};

// argv[1..]: the five words, the date perhaps with its trailing blank (inside its word,
// or as an empty word after it). 0, or -1 when a word is missing, extra, malformed or
// out of range (not a calendar date, ticks past the end of the day).
int parse_draw_arguments(int argc, const char* const* argv, DrawRequest* r);

// The one-line usage, code page 866.
extern const char* const DRAW_USAGE_TEXT;
