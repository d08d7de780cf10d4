// The vertical and horizontal cursors, the readout, the label and the status line.
#pragma once

void move_cursor_column(int step);
void jump_cursor_column(int dir);
void move_cursor_row(int step);
void jump_cursor_row(int dir);
// After a redraw: both cursors at the given column and row, or where they were for -1.
void place_cursors(int column, int row);
void set_status_text(const char* text);

// The status hint, "F1 - справка".
extern const char* const STATUS_HINT;
