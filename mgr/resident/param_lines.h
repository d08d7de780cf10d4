// The lines of the recorder parameters window and the conversions between the stored
// words (periods in µs, mains cycles of 20 ms) and what the operator reads and types.
#pragma once

#include "mgr/shell/settings.h"

constexpr int PARAM_LINE_COUNT = 13;
constexpr int PARAM_LIVE_LINE = 7;  // the calibrated reading: shown live, not stored
constexpr int PARAM_VALUE_COL = 56;

struct ParamLine {
  int row;
  int width;  // field width, also the editor's buffer size
  const char* label;
};
const ParamLine& param_line(int line);

// The value as the window shows it (with its trailing blanks).
void param_shown_text(int line, const Settings& s, char* out, int size);
// The text the editor starts with.
void param_edit_text(int line, const Settings& s, char* out, int size);
// Stores the edited text: started is the edit text the editor began with, escaped tells
// whether the edit ended with Esc.
void param_store(int line, Settings* s, const char* edited, const char* started, bool escaped);
