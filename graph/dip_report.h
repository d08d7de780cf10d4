// The report of the periods spent at or below the horizontal cursor's frequency,
// appended to D\protime.txt.
#pragma once

#include <cstdint>

// "%2u:%02u:%02u.%02u" of a centisecond count (hours modulo 24): 11 characters.
void format_offset(char* out, int size, uint32_t cs);
// A duration as the status line shows it ("1 ч. 02 мин. 03.04 сек. "), appended to out.
void append_duration_parts(char* out, int size, uint32_t cs);
// Key T.
void write_dip_report();
