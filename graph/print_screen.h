// The graph screen on a 9-pin dot-matrix printer: ESC/P bit images through the BIOS
// printer service, the screen turned by 90 degrees, every line struck three times.
#pragma once

#include <cstdint>

constexpr int PRINT_GROUPS = 80;      // print lines: 8 screen columns each
constexpr int PRINT_DOTS = 480;       // dot columns per print line: screen rows 480..1
constexpr int STATUS_BAND_ROWS = 12;  // screen rows 480..469, captured before printing

// Bytes of one print-out: line spacing, 80 x (3 bit images + line feed), form feed, reset.
constexpr uint32_t PRINT_STREAM_BYTES = 3 + PRINT_GROUPS * (3 * (4 + PRINT_DOTS + 1) + 1) + 1 + 2;

// The status band of a group: bit 7 - k of byte 480 - y for pixel (8g + k, y) not black.
void capture_status_band(uint8_t band[PRINT_GROUPS][STATUS_BAND_ROWS]);
// The three dot lines of a group: every non-black pixel, the limit lines, the trace.
void build_dot_lines(int group, const uint8_t band[STATUS_BAND_ROWS], uint8_t lines[3][PRINT_DOTS]);

bool printer_paper_out();
void printer_send(const uint8_t* bytes, uint32_t count);
// Key P.
void print_screen();
