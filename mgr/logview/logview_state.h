// Everything the log viewer keeps while it runs, in one record with a reset for tests.
#pragma once

#include <cstdint>

#include "mgr/logview/record_filter.h"
#include "textui/input.h"
#include "textui/screen.h"

// The open day file, counted in byte offsets as wide as the other readers' (a corrupt
// day file can be longer than 4 GiB).
struct DayFileCursor {
  int handle = -1;
  int64_t offset = 0;     // record the last successful fetch returned
  int64_t length = 0;     // file length at the last opening
  int64_t count = 0;      // length / 6
  int64_t lastMatch = 0;  // greatest offset of a passing record met searching from the end
  // Leading records known to hold no passing record (day files only grow), so that a
  // filter that passes nothing costs one pass over the file, not one per search.
  int64_t knownEmpty = 0;
};

struct BrowseFlags {
  bool atTop = false;     // the table cannot go further up
  bool atBottom = false;  // the table shows the end of the data: refresh is on
};

constexpr int VIEWER_HOTSPOTS = 15;

struct LogViewState {
  RecordFilter filter;
  DayFileCursor cursor;
  BrowseFlags flags;
  int lastBar = -1;     // position-bar value last drawn, -1 none
  FreqRecord record{};  // the record last read
  RowText row;
  bool waitShown = false;  // "Ждите..." is on the screen for the fetch under way

  // The viewer's windows; the table is tableRows high.
  TextWindow viewer, table, tableFrame;
  int tableRows = 17;
  Hotspot hotspots[VIEWER_HOTSPOTS] = {};
  char scratch[192] = {};     // the last value text shown
  char exportLine[192] = {};  // the drawing-export command line last composed

  // Work done, for tests and measurements.
  uint32_t examined = 0;  // records read
  uint32_t opens = 0;     // day-file openings
};

extern LogViewState g_lv;

void logview_reset();
