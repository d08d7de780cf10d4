// The drawing on one A4 landscape page (in points), onto any cairo surface: heading,
// plot with grid, thresholds, lost-voltage spans and the trace, axis labels.
#pragma once

#include <cairo.h>

#include "drawing/sheet.h"

constexpr double PAGE_WIDTH = 841.89, PAGE_HEIGHT = 595.28;  // A4 landscape
constexpr double PLOT_LEFT = 70, PLOT_TOP = 130, PLOT_WIDTH = 740, PLOT_HEIGHT = 390;
constexpr int DRAW_COLUMNS = 740;  // one column per point of the plot's width

void render_sheet(cairo_t* cr, const Sheet& sheet);
// The same in two parts: what needs only the sheet's frame (build_sheet_frame), drawn
// while the readings are still read, then the rest.
void render_sheet_frame(cairo_t* cr, const Sheet& sheet);
void render_sheet_readings(cairo_t* cr, const Sheet& sheet);
// Finds and opens the drawing's fonts ahead of the first drawing; every drawing then uses
// them until render_release_caches. On any thread (while the day is read), before drawing.
void render_prepare_fonts();
// Gives back what cairo and fontconfig keep between drawings; after the last one.
void render_release_caches();
// Lets the caches go when a run ends, whichever way it ends (a refused request too).
struct RenderCaches {
  RenderCaches() = default;
  RenderCaches(const RenderCaches&) = delete;
  RenderCaches& operator=(const RenderCaches&) = delete;
  ~RenderCaches() { render_release_caches(); }
};
