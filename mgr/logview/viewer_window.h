// The log viewer's full-screen window: its parts, the values shown in it and the day-file
// path it works on. Shared by the viewer's steps, the printout and the launchers.
#pragma once

#include <cstdint>

#include "mgr/shell/mgr_state.h"

constexpr uint8_t VIEWER_ATTR = 0x3F;
constexpr uint8_t TABLE_FRAME_BROWSING = 0x78;

// Creates and opens the viewer window, the table and the table frame and draws the fixed
// texts; false (nothing shown) when the viewer window cannot be created.
bool viewer_windows_open();
void viewer_windows_close();

// "%02u.%02u.%04u ", "%02u:%02u:%02u " and "%.2f  " as the viewer shows them.
void date_text(const DayDate& d, char* out, int size);
void time_text(const DayTime& t, char* out, int size);
void frequency_value_text(uint16_t period, char* out, int size);

// Normalises the times and the dates of g_mgr.viewer and shows them with the frequencies.
void viewer_show_values();
void viewer_show_dates();

// Puts the start date's day-file name into g_mgr.dayFilePath, keeping its directory.
void day_path_for_start_date();
