// The static main screen and the block digits of the reading.
#pragma once

void main_screen_draw();
// Draws text in 8 x 8 block characters from (row, col) of the main area; characters equal
// to those of old at the same place are left as they are.
void big_text(int row, int col, const char* text, const char* old, unsigned char attr);
