// The log table: paging through the passing records of the open day file, with the
// position bar and the refresh from the end while the table is at the bottom.
#pragma once

#include <cstdint>

struct TextWindow;

// startMode -1 first page, 1 last page, 0 from the current record. Ends on an exit key
// (-(i + 1) for exit character i, -(256 + i) for exit scan code i) or with -512 for a
// click outside the table frame (left pending).
int browse_table(TextWindow* table, uint8_t attr, int startMode, const char* exitChars, const char* exitScans);
void draw_position_bar(int32_t value);
