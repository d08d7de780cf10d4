// Text viewer with sideways scrolling.
#pragma once

#include <cstdint>

struct TextWindow;

// mode -1 first line, 1 last line, 0 current; then step lines; returns the length or -1.
using LineSourceFn = int (*)(const char** line, int mode, int step, int* position);

int text_view(TextWindow* w, TextWindow* frameWindow, uint8_t attr, int start,
              LineSourceFn source, const char* exitChars, const char* exitScans);
