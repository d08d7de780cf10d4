// What one run of day-file records adds to the columns, summarised on its own and then
// merged in reading order; the merge gives what reading record by record gives (the
// sum aside, which is added up per run).
#pragma once

#include <cstdint>

#include "graph/graph_state.h"

// Where the records of a day file fall: its midnight relative to the start of the view.
struct DayPlacement {
  int32_t dayNumber = 0;
  int64_t base = 0;  // centiseconds from the start of the view to the file's midnight
  int64_t span = 0;  // centiseconds of the view
  uint32_t csPerColumn = 1;
};

struct BlockSummary {
  ColumnSummary columns[COLUMNS];
  int first = COLUMNS, last = -1;  // columns touched
  float max = 0.0f, min = 200.0f;  // like overall_max / overall_min of a fresh load
  DateTime maxAt, minAt;
  bool hasMax = false, hasMin = false;
  uint32_t counted = 0;  // records the progress count takes
  uint32_t loaded = 0;   // records that went into a column
};

// Clears a summary for reuse (only the columns it touched).
void block_summary_clear(BlockSummary* s);
// Summarises n records (6 bytes each, disk form) of one day file.
void summarise_records(const DayPlacement& day, const uint8_t* recs, uint32_t n, BlockSummary* out);
// Adds a summary to the column table and the extremes, after everything read before it.
void merge_summary(const BlockSummary& s);
