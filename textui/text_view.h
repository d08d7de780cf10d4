// Text viewer with sideways scrolling.
#pragma once

#include <cstdint>

struct TextWindow;

// A source of lines: goes to the line mode says, then step lines on (back when negative),
// and hands out that line and its scroll-bar position. Returns the line's length, or
// LINE_PAST_END when the move ran past the first or the last line (it then stands there).
using LineSourceFn = int (*)(const char** line, int mode, int step, int* position);
constexpr int LINE_FIRST = -1;
constexpr int LINE_CURRENT = 0;
constexpr int LINE_LAST = 1;
constexpr int LINE_PAST_END = -1;

// start: LINE_FIRST the first page, LINE_LAST the last, LINE_CURRENT from the source's line.

int text_view(TextWindow* w, TextWindow* frameWindow, uint8_t attr, int start, LineSourceFn source,
              const char* exitChars, const char* exitScans);
