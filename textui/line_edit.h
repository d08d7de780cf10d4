// The one-line text editor.
#pragma once

#include <cstdint>

struct TextWindow;

struct EditState {
  int overwriteMode = 0;
};

// initialAttr: the initial text's attribute until the first key, or the automatic choice.
constexpr int EDIT_ATTR_AUTO = -1;

int line_edit(TextWindow* w, int row, int x0, int x1, char* buffer, int size, uint8_t terminator, uint8_t attr,
              const char* initial, const char* exitChars, const char* exitScans, int initialAttr);
