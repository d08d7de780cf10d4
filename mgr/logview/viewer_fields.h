// The fourteen filter fields of the log viewer and where each key leads from them.
#pragma once

#include <cstdint>

#include "mgr/shell/mgr_state.h"

// Focus values besides the fields 1 to 14.
enum ViewerFocusValue : int {
  FOCUS_TABLE = 0,
  FOCUS_START_DAY = 1,
  FOCUS_PICKER = 16,
  FOCUS_CLOSE = 17,
  FOCUS_PRINT = 18,
  FOCUS_GRAPH = 19,
  FOCUS_EXPORT = 20,
};

struct FilterField {
  uint8_t row, col, width;
};
constexpr int FILTER_FIELDS = 14;
// Field f (1..14) is FILTER_FIELD[f - 1]; row and column inside the viewer's frame.
extern const FilterField FILTER_FIELD[FILTER_FIELDS];

// Key lists of the field editor: Esc, Tab; Left, Right, Up, Down, Shift+Tab, F2, F3, F4.
extern const char FIELD_EXIT_CHARS[];
extern const char FIELD_EXIT_SCANS[];

// The next focus after editing field (1..14) ended with the editor's result.
int focus_after_edit(int field, int result);
// The next focus after the table returned result.
int focus_after_browse(int result);
// The focus a pending click gives: hit is the mouse_hit answer on the viewer window.
int focus_after_click(int hit, int focus, int lastFocus);

// The editor text of a field (day, month, ...; frequencies "%.2f") and storing it back.
void field_text(const ViewerState& v, const Settings& s, int field, char* out, int size);
void field_store(ViewerState* v, Settings* s, int field, const char* text);

// Frequency of a filter or threshold period; period 0 reads as 99.999 Hz, as in the table.
double filter_hz(uint16_t period);
// Frequency entry clamped to 25..100 Hz.
double clamp_frequency(double hz);

// Hours above 24 become 24, minutes and seconds above 59 become 59; 24 h clears the rest.
DayTime time_normalise(DayTime t);

// The date of a day-file name yyyymmdd...: each part a decimal number that a non-digit ends.
DayDate date_from_file_name(const char* name);
