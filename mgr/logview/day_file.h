// Opening the chosen day file and finding the readings that pass the filter, one
// six-byte record per seek, without ever holding the file in memory.
#pragma once

#include <cstdint>

constexpr int OPEN_OK = 0x100;
constexpr int OPEN_UNCHANGED = 0x101;

enum FetchMode : int { FETCH_FROM_START = -1, FETCH_RELATIVE = 0, FETCH_FROM_END = 1 };

// Opens g_mgr.dayFilePath read-only, deny-none. OPEN_OK, OPEN_UNCHANGED (reopen 1 and the
// length did not change), or the viewer focus to go to when the file is missing
// (FOCUS_START_DAY or FOCUS_PICKER).
int open_day_file(int reopen);
// Closes the day file if it is open.
void close_day_file();

// Finds a passing record; on success *row points at its text, *position (when given)
// gets the position-bar value and the text length is returned. -1 when there is none.
int fetch_record(const char** row, int mode, int32_t n, int32_t* position);

// The filter from the viewer's time range and the frequency range of the settings.
void filter_set(uint32_t startTicks, uint32_t endTicks);
