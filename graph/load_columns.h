// Loading the day files of the shown range into the 600 column summaries.
#pragma once

#include <cstdint>

#include "graph/date_time.h"

// Frequency of a stored period as the graph holds it: 0.0 for no voltage (FFFFh) and 0.
float period_frequency(uint16_t periodUs);
// The same for every period at once: 65536 entries.
const float* period_frequencies();
// "%s\%04d%02d%02d.FRQ" of the data directory and a date, into out.
void day_file_path(char* out, int size, const char* dataDir, const DateTime& date);
// The point in time of centiseconds cs after midnight of day number dayNumber.
DateTime time_after_midnight(int32_t dayNumber, uint64_t cs);
// The progress mark "W" at (0, 0) for a count of handled records (drawn when a
// multiple of 1000 is reached), and its erasure.
void progress_mark(uint32_t counter);
void progress_mark_erase();

// Fills the column table and the overall extremes for the current start and scale.
void load_columns();
