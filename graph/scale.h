// The six time scales: choice from the requested range, rounding of the start,
// and the mapping of frequencies to pixel rows.
#pragma once

#include <cstdint>

#include "graph/date_time.h"

constexpr int PLOT_LEFT = 35;     // x of column 0
constexpr int PLOT_RIGHT = 635;   // end of the time axis
constexpr int PLOT_TOP = 125;     // y of view_max_hz
constexpr int PLOT_BOTTOM = 425;  // y of view_min_hz

// Picks the scale for start..end, stores it and the start, runs setup_scale. 0 or -1.
int choose_scale(const DateTime& start, const DateTime& end);
// Rounds the start for the current scale; sets cs_per_column and step.
void setup_scale();
// Rounds a time down to the grid of a scale (as the cursor jumps do; quarter days 1..9 go to 0).
void round_to_grid(int16_t scale, DateTime* t);
// Pixel row of a frequency in the current display range.
int32_t frequency_to_y(float f);

// The scale title for the current scale and start, into out (at least 81 bytes).
void format_scale_title(char* out, int size);
// A frequency label of the grid; value as an f32 of the label sequence.
void format_frequency_label(char* out, int size, float value, float hzPerPixel);
// The four labels of the frequency grid from the bottom (y = 425) up (y = 125).
constexpr int FREQ_LABELS = 4;
constexpr int FREQ_LABEL_SIZE = 16;
void format_grid_labels(char labels[FREQ_LABELS][FREQ_LABEL_SIZE]);
