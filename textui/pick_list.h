// Vertical list with a moving highlight, paged inside a window.
#pragma once

#include <cstdint>

struct TextWindow;

// Writes the NUL-terminated text of item index into buf (268 bytes); context is what the
// caller gave the list along with the routine.
using ItemTextFn = void (*)(char* buf, int index, void* context);
constexpr int ITEM_TEXT_SIZE = 268;

int pick_list(TextWindow* w, TextWindow* arrowsWindow, int count, uint8_t itemAttr, int initial, ItemTextFn textFn,
              void* context, const char* exitChars, const char* exitScans);
void list_arrows(TextWindow* arrowsWindow, int firstVisible, int lastVisible, int count, int* remembered);

namespace textui {

// Item index on an inner row: its text from column 0 in attr, the rest of the row blank in
// the window attribute.
void draw_item(TextWindow* w, int row, ItemTextFn textFn, void* context, int index, uint8_t attr);

}  // namespace textui
