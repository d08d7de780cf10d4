// The program run: graphics set-up, the first view, the key loop, zoom and pan.
#pragma once

#include <cstdint>

#include "graph/date_time.h"

enum ZoomTime { ZOOM_FINER = 1, ZOOM_COARSER = -1 };
enum ZoomFrequency { ZOOM_IN = 1, ZOOM_OUT = -1 };
enum PanFrequency { PAN_UP = 1, PAN_DOWN = -1 };

struct GraphRun {
  DateTime start, end;
  float upperLimitHz = 0, lowerLimitHz = 0;
  const char* title = "";
  const char* dataDir = "";
  const char* pngPath = nullptr;  // draw the first view into this file instead of a window
};

enum : int { RUN_OK = 0, RUN_BAD_RANGE = -1, RUN_NO_GRAPHICS = -2, RUN_PNG_FAILED = -3 };

// Everything after the command line; RUN_OK after Esc (or the export).
int run_graph(const GraphRun& run);

// The view state for a run without graphics set-up (tests): limits, title, data directory.
void graph_setup_view(const GraphRun& run);
// The first view: axes, data, status hint, trace, parked cursors.
void draw_first_view();
// Handles one key (its first byte; an extended key reads its scan code). False on Esc.
bool handle_key();

void zoom_time(int direction);
void pan_time(int direction);
void zoom_frequency(int direction);
void pan_frequency(int direction);
