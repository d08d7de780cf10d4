// Paging through lines of text without a selection.
#pragma once

#include <cstdint>

#include "textui/pick_list.h"

struct TextWindow;

int list_view(TextWindow* w, TextWindow* arrowsWindow, int count, uint8_t attr, int* outTop, int initialTop,
              ItemTextFn textFn, void* context, const char* exitChars, const char* exitScans);
