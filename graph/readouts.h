// The texts under the plot: the vertical cursor's readout and the horizontal cursor's label.
#pragma once

#include <cstdint>

#include "graph/date_time.h"

// The time slice of a column: t1..t2, secs whole seconds.
struct ColumnSlice {
  DateTime t1, t2;
  uint32_t secs;
};
ColumnSlice column_slice(int column);

// The values the moving readout shows for a column: its max and min, or the straight
// line between its neighbours with records, or -1 for both when there is none.
void moving_values(int column, float* fmax, float* fmin);
// Readout while the cursor moves (interpolating over empty columns).
void format_moving_readout(char* out, int size, int column);
// Readout after a redraw: the column's own values or "Нет данных".
void format_placement_readout(char* out, int size, int column);
// The frequency label of the horizontal cursor on a row (empty for -1).
void format_row_label(char* out, int size, int row);
