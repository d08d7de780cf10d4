// The live reading on the main screen.
#pragma once

// One pass between polls of the keyboard and the mouse: the reading and its clock line,
// redrawn where they changed. Disk errors fail silently meanwhile.
void live_update();
// Takes the reading off the screen; the next pass draws it afresh.
void live_clear();

struct NetStatus;
// The reading text for a status record and its column; false when nothing is to be drawn.
bool reading_text(const NetStatus& n, char* text, int size, int* col);
