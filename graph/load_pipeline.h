// The day files of a load summarised on worker threads, one file per worker at a time,
// and merged into the columns in day order on the calling thread. The threads, their
// read buffers and the per-day summaries are set up once, at the first load.
// The workers read host file descriptors with plain POSIX calls: the DOS layer keeps
// its error state and critical-error hook for the calling thread alone.
#pragma once

#include <cstdint>

#include "graph/block_summary.h"

constexpr int MAX_LOAD_DAYS = 94;  // a quarter view touches at most 93 calendar days, +1 at the end
constexpr uint32_t LOAD_BLOCK_BYTES = 43690 * 6;

struct DayJob {
  int fd = -1;  // open day file (host descriptor), or -1 when the day has none
  DayPlacement day;
  BlockSummary summary;
};

// Summarises every job with an open file (reading it to its end) and merges the
// summaries in order; progress(counter) after each merge, and service() while waiting.
void pipeline_run(DayJob* jobs, int count, void (*progress)(uint32_t counter), void (*service)());
// The whole of one day file into its summary (what a worker does with a job).
void summarise_day(DayJob* job, uint8_t* buffer);
// Worker threads in use (0: the days are summarised on the calling thread).
int pipeline_workers();
