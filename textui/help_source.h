// The help text as a line source for the text viewer.
#pragma once

#include <cstdint>

#include "textui/text_view.h"

// Makes text (NUL-terminated, lines ended by LF) the source's text; frameInner is the
// innerHeight of the window whose frame shows the scroll bar.
void help_source_set(const char* text, int frameInner);
// LineSourceFn over that text.
int help_source(const char** line, int mode, int step, int* position);
