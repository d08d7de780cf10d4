// Calendar arithmetic for the viewer's dates, independent of the host's time zone.
#pragma once

#include <cstdint>

#include "mgr/shell/mgr_state.h"

// Seconds since 1970 of a date and time of day, and back: the round trip rolls a day
// or month beyond its range over into the following ones (31.04 becomes 01.05).
int64_t date_to_seconds(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second);
DayDate seconds_to_date(int64_t seconds);

// The round trip, kept within the dates DOS knows (01.01.1980 to 31.12.2107).
DayDate date_normalise(const DayDate& d, uint8_t hour, uint8_t minute, uint8_t second);
