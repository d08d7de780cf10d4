// The day files of a load summarised on worker threads, one file per worker at a time,
// and merged into the columns in day order on the calling thread, which reads days too
// while it would otherwise wait. The threads are started once, at the first load, one
// fewer than the processors the program may use (none on one processor).
// The workers read through file views, which leave the DOS layer's error state and its
// critical-error hook to the calling thread alone.
#pragma once

#include <cstdint>

#include "graph/block_summary.h"
#include "pc/file_view.h"

constexpr int MAX_LOAD_DAYS = 94;  // a quarter view touches at most 93 calendar days, +1 at the end

struct DayJob {
  pc::FileView file;  // the open day file, or closed when the day has none
  DayPlacement day;
  BlockSummary summary;
};

// Summarises every job with an open file (reading it to its end) and merges the
// summaries in order; progress(counter) after each merge, and service() while waiting.
void pipeline_run(DayJob* jobs, int count, void (*progress)(uint32_t counter), void (*service)());
// The whole of one day file into its summary (what a worker does with a job).
void summarise_day(DayJob* job);
// Worker threads in use (0: the days are summarised on the calling thread).
int pipeline_workers();
