// Vertical list with a moving highlight, paged inside a window.
#pragma once

#include <cstdint>

struct TextWindow;

// Writes the NUL-terminated text of item index into buf (268 bytes).
using ItemTextFn = void (*)(char* buf, int index);
constexpr int ITEM_TEXT_SIZE = 268;

int pick_list(TextWindow* w, TextWindow* arrowsWindow, int count, uint8_t itemAttr, int initial,
              ItemTextFn textFn, const char* exitChars, const char* exitScans);
void list_arrows(TextWindow* arrowsWindow, int firstVisible, int lastVisible, int count,
                 int* remembered);
