// The main screen and the live reading.
#pragma once

void main_screen_draw();
void live_update();
void live_clear();
void network_start();
void network_end();
void big_text(int row, int col, const char* text, const char* old, unsigned char attr);

struct NetStatus;
// The reading text for a status record and its column; false when nothing is to be drawn.
bool reading_text(const NetStatus& n, char* text, int size, int* col);
// Writes the record at the start of the network status file (opened for reading and
// writing, else created); 0, or -1 when the file cannot be had.
int net_status_write(const NetStatus& n);
