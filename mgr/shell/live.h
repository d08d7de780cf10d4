// The main screen and the live reading.
#pragma once

void main_screen_draw();
void live_update();
void live_clear();
void network_start();
void network_end();
void big_text(int row, int col, const char* text, const char* old, unsigned char attr);
