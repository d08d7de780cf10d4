// Table rows from day-file records: time "%02u:%02u:%02u" of the nearest whole
// second and frequency as the first six characters of "%02.3f", both produced by
// integer arithmetic and lookups that give exactly what printf gives.
#pragma once

#include <cstddef>
#include <cstdint>

// Seconds since midnight, ticks × 65536 / 1193180 rounded to the nearest second.
uint32_t dbf_ticks_to_seconds(uint32_t ticks);
// "hh:mm:ss" (8 bytes, no NUL); hours are not reduced, so the day's last ticks give 24.
void dbf_time_text(uint32_t ticks, char out[8]);
// First six characters of "%02.3f" of 1000000 / period (period 0 gives 99.999), 0-padded.
void dbf_freq_text(uint16_t periodUs, char out[6]);

// The frequency text of every period (6 bytes, then 2 zero bytes), built once on first use.
struct FreqTextTable {
  alignas(8) char text[65536][8];
};
const FreqTextTable& freq_text_table();

// Rows for n records in their disk form (6 bytes each) into out, which must hold
// 15 × n + DBF_ROWS_SLACK bytes: the rows are stored eight bytes at a time and the
// last store reaches one byte past the last row.
constexpr uint32_t DBF_ROWS_SLACK = 1;
void dbf_format_rows(const uint8_t* records, uint32_t n, uint8_t* out);
