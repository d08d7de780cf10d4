#include "drawing/render.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/freq_record.h"
#include "pc/cp866.h"

namespace {

struct Rgb {
  double r, g, b;
};
// The graph program's palette on its black plot; the heading is printed on paper.
constexpr Rgb BLACK{0, 0, 0}, WHITE{1, 1, 1}, DARK_GREY{0.333, 0.333, 0.333};
constexpr Rgb GREEN{0, 0.667, 0}, YELLOW{1, 1, 0.333}, LIGHT_MAGENTA{1, 0.333, 1};
constexpr Rgb OUTAGE{0.45, 0, 0}, SILENCE{0.16, 0.2, 0.42}, HEADING_GREEN{0, 0.5, 0};
constexpr const char* FONT = "DejaVu Sans";
// Where Debian keeps it, normal and bold: opened straight from there, a run is spared
// reading the system's whole font configuration (longer than the rest of the drawing).
// Elsewhere fontconfig finds the font by its name.
constexpr const char* FONT_FILES[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
constexpr cairo_font_weight_t FONT_WEIGHTS[] = {CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_WEIGHT_BOLD};
constexpr double PLOT_BOTTOM = PLOT_TOP + PLOT_HEIGHT, PLOT_RIGHT = PLOT_LEFT + PLOT_WIDTH;
constexpr double TRACE_WIDTH = 0.8, GRID_WIDTH = 0.5, LIMIT_WIDTH = 0.8;
constexpr double MARKER_RADIUS = 2.2;  // a reading with none beside it
constexpr double LIMIT_LABEL_SIZE = 7, LIMIT_LABEL_GAP = 2;
constexpr double DOT_DASH[] = {1.5, 2.0}, LIMIT_DASH[] = {4.0, 2.5};

enum class Align { Left, Centre, Right };

void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The faces render_prepare_fonts found, normal and bold; none before.
struct RenderFonts {
  cairo_font_face_t* faces[2] = {};
};
RenderFonts& render_fonts() {
  static RenderFonts fonts;
  return fonts;
}

void font(cairo_t* cr, double size, bool bold = false) {
  if (cairo_font_face_t* face = render_fonts().faces[bold])
    cairo_set_font_face(cr, face);
  else
    cairo_select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, FONT_WEIGHTS[bold]);
  cairo_set_font_size(cr, size);
}

cairo_font_face_t* font_from_file(const char* path) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path));
  FcPatternAddInteger(pattern, FC_INDEX, 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  return face;
}

// Whether a face can draw, with its outlines opened (a missing file fails here).
bool font_opens(cairo_font_face_t* face) {
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 10, 10);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, options);
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(scaled, "0", &e);
  const bool opens = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
  cairo_scaled_font_destroy(scaled);
  cairo_font_options_destroy(options);
  return opens;
}

// Code page 866 text with its baseline at y.
void text(cairo_t* cr, const std::string& cp866Text, double x, double y, Align a) {
  if (cp866Text.empty()) return;
  std::string utf8 = cp866::to_utf8(cp866Text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // The shift uses the pen advance: a text 40 wide moves left by 20 when centred and by 40 when
  // right-aligned.
  double dx = a == Align::Left ? 0 : a == Align::Centre ? -e.x_advance / 2 : -e.x_advance;
  cairo_move_to(cr, x + dx, y);
  cairo_show_text(cr, utf8.c_str());
}

// Page y grows downwards, so a higher frequency gives a smaller y. The scale limits are in
// millihertz, hence hz * 1000: on a scale from 49000 to 51000, 50 Hz gives 1000 / 2000 = 0.5, half
// the plot's height. Both ranges are divisors, so neither may be empty.
struct Mapping {
  double bottomMhz, topMhz, firstSecond, lastSecond;
  double y_of_hz(double hz) const { return PLOT_BOTTOM - (hz * 1000 - bottomMhz) / (topMhz - bottomMhz) * PLOT_HEIGHT; }
  double y_of_period(uint16_t p) const { return y_of_hz(period_to_hz(p)); }
  double x_of_second(double s) const { return PLOT_LEFT + (s - firstSecond) / (lastSecond - firstSecond) * PLOT_WIDTH; }
};

Mapping mapping_of(const Sheet& sh) {
  const TimeAxis& a = sh.selection->axis;
  return {double(sh.frequency.bottomMhz), double(sh.frequency.topMhz), double(a.firstSecond), double(a.lastSecond)};
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void draw_heading(cairo_t* cr, const Sheet& sh) {
  colour(cr, BLACK);
  font(cr, 18, true);
  text(cr, sh.title, PAGE_WIDTH / 2, 42, Align::Centre);
  colour(cr, HEADING_GREEN);
  font(cr, 13);
  text(cr, sh.heading, PAGE_WIDTH / 2, 66, Align::Centre);
  colour(cr, BLACK);
  font(cr, 10);
  text(cr, sh.band, PAGE_WIDTH / 2, 86, Align::Centre);
}

void draw_spans(cairo_t* cr, const std::vector<TickSpan>& spans, Rgb c, const Mapping& m) {
  colour(cr, c);
  for (const TickSpan& o : spans) {
    double x0 = m.x_of_second(ticks_seconds(o.fromTicks)), x1 = m.x_of_second(ticks_seconds(o.toTicks));
    double w = std::max(x1 - x0, 1.0);
    cairo_rectangle(cr, std::min(x0, PLOT_RIGHT - w), PLOT_TOP, w, PLOT_HEIGHT);
  }
  cairo_fill(cr);
}

std::string frequency_label(int64_t mhz, int decimals) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, double(mhz) / 1000.0);
  return buf;
}

std::string time_label(uint32_t second, uint32_t step) {
  char buf[24];
  // With steps of a minute or more the seconds are dropped: 3660 gives "01:01", while 3690 with a
  // step of 30 gives "01:01:30".
  if (step >= 60)
    std::snprintf(buf, sizeof buf, "%02u:%02u", second / 3600, second / 60 % 60);
  else
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", second / 3600, second / 60 % 60, second % 60);
  return buf;
}

void grid_line(cairo_t* cr, bool major, double x0, double y0, double x1, double y1) {
  cairo_set_dash(cr, major ? nullptr : DOT_DASH, major ? 0 : 2, 0);
  line(cr, x0, y0, x1, y1);
}

void draw_frequency_grid(cairo_t* cr, const Sheet& sh, const Mapping& m) {
  const FrequencyScale& f = sh.frequency;
  font(cr, 9);
  // Counting in half millihertz keeps half a step whole even when the step is odd. With a bottom
  // of 49900 and a step of 50, half runs 99800, 99850, 99900: solid lines at 49.900 and 49.950 Hz,
  // and a dotted one at 49.925 between them.
  for (int64_t half = f.bottomMhz * 2; half <= f.topMhz * 2; half += f.stepMhz) {
    double y = m.y_of_hz(double(half) / 2000.0);
    bool major = (half - f.bottomMhz * 2) % (f.stepMhz * 2) == 0;
    colour(cr, DARK_GREY);
    grid_line(cr, major, PLOT_LEFT, y, PLOT_RIGHT, y);
    if (!major) continue;
    colour(cr, BLACK);
    text(cr, frequency_label(half / 2, f.decimals), PLOT_LEFT - 4, y + 3, Align::Right);
  }
  text(cr, sh.hertz, PLOT_LEFT - 4, PLOT_TOP - 8, Align::Right);
}

void draw_time_grid(cairo_t* cr, const Sheet& sh, const Mapping& m) {
  const TimeAxis& a = sh.selection->axis;
  uint32_t step = sh.timeStepSeconds;
  font(cr, 9);
  // Half steps are dotted, whole steps solid and labelled.
  uint64_t first = (uint64_t(a.firstSecond) * 2 + step - 1) / step;
  // k counts half steps from midnight, not from the axis start, so labels fall on round times.
  // With firstSecond 100 and a step of 60, first is 259 / 60 = 4, which is second 120, an even k,
  // labelled "00:02".
  for (uint64_t k = first; k * step <= uint64_t(a.lastSecond) * 2; ++k) {
    double s = double(k * step) / 2;
    double x = m.x_of_second(s);
    colour(cr, DARK_GREY);
    grid_line(cr, k % 2 == 0, x, PLOT_TOP, x, PLOT_BOTTOM);
    if (k % 2) continue;
    colour(cr, BLACK);
    text(cr, time_label(uint32_t(k * step / 2), step), x, PLOT_BOTTOM + 13, Align::Centre);
  }
  colour(cr, BLACK);
  text(cr, sh.time, PLOT_RIGHT, PLOT_BOTTOM + 27, Align::Right);
  // The last grid line may have been dotted, so solid lines are restored for whatever is stroked
  // next.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The thresholds as dashed lines under the trace; labels (over the trace) when labels.
void draw_thresholds(cairo_t* cr, const Sheet& sh, const Mapping& m, bool labels) {
  cairo_set_line_width(cr, LIMIT_WIDTH);
  cairo_set_dash(cr, LIMIT_DASH, 2, 0);
  font(cr, LIMIT_LABEL_SIZE);
  colour(cr, LIGHT_MAGENTA);
  // The label of the higher line sits above it, the other's below its own line, so two
  // close thresholds never put one label over the other.
  const Threshold* both[] = {&sh.upper, &sh.lower};
  if (sh.upper.present && sh.lower.present && sh.lower.hz > sh.upper.hz) std::swap(both[0], both[1]);
  for (int i = 0; i < 2; ++i) {
    const Threshold* t = both[i];
    double y = m.y_of_hz(t->hz);
    if (!t->present || y < PLOT_TOP || y > PLOT_BOTTOM) continue;
    if (!labels) {
      line(cr, PLOT_LEFT, y, PLOT_RIGHT, y);
      continue;
    }
    char label[24];
    std::snprintf(label, sizeof label, "%02.3f", t->hz);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t e;
    cairo_text_extents(cr, label, &e);
    const bool above =
        i == 0 ? y - LIMIT_LABEL_GAP - fe.ascent >= PLOT_TOP : y + LIMIT_LABEL_GAP + fe.ascent > PLOT_BOTTOM;
    const double baseline = above ? y - LIMIT_LABEL_GAP : y + LIMIT_LABEL_GAP + fe.ascent;
    colour(cr, BLACK);  // kept readable where the trace runs along the line
    cairo_rectangle(cr, PLOT_RIGHT - 3 - e.x_advance, baseline - fe.ascent - 0.5, e.x_advance + 2, fe.ascent + 1.5);
    cairo_fill(cr);
    colour(cr, LIGHT_MAGENTA);
    text(cr, label, PLOT_RIGHT - 2, baseline, Align::Right);
  }
  cairo_set_dash(cr, nullptr, 0, 0);
}

// One path through every column: in from the column's first reading, up and down its
// highest and lowest, out at its last; broken where the voltage was lost, the readings
// left the band or stopped. A column that stands alone with one frequency gets a ring.
void trace_path(cairo_t* cr, const Sheet& sh, const Mapping& m) {
  const std::vector<DrawColumn>& cols = sh.selection->columns;
  const double colWidth = PLOT_WIDTH / double(cols.size());
  // Whether the trace goes on from column i to the next one that holds readings.
  std::vector<bool> goesOn(cols.size(), false);
  bool nextJoins = false;
  for (size_t i = cols.size(); i-- > 0;) {
    if (cols[i].count == 0) {
      goesOn[i] = nextJoins;
      continue;
    }
    goesOn[i] = nextJoins;
    nextJoins = !cols[i].afterBreak;
  }
  bool pen = false;
  for (size_t i = 0; i < cols.size(); ++i) {
    const DrawColumn& c = cols[i];
    if (c.count == 0) continue;
    double x = PLOT_LEFT + (double(i) + 0.5) * colWidth;
    double y = m.y_of_period(c.firstPeriod);
    const bool starts = !pen || c.afterBreak;
    if (starts && !goesOn[i] && c.minPeriod == c.maxPeriod) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, MARKER_RADIUS, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      pen = false;
      continue;
    }
    if (starts) cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y);
    if (c.count > 1) {
      cairo_line_to(cr, x, m.y_of_period(c.minPeriod));
      cairo_line_to(cr, x, m.y_of_period(c.maxPeriod));
      cairo_line_to(cr, x, m.y_of_period(c.lastPeriod));
    }
    pen = true;
  }
}

// Green between the threshold rows, yellow outside them: one stroke whose colour changes
// in bands down the page, exactly at a threshold. (A stroke clipped to the rows of each
// colour draws the same, but cairo takes longer over each than over the rest.)
void draw_trace(cairo_t* cr, const Sheet& sh, const Mapping& m) {
  double top = sh.upper.present ? m.y_of_hz(sh.upper.hz) : PLOT_TOP;
  double bottom = sh.lower.present ? m.y_of_hz(sh.lower.hz) : PLOT_BOTTOM;
  top = std::clamp(top, PLOT_TOP, PLOT_BOTTOM);
  bottom = std::clamp(bottom, PLOT_TOP, PLOT_BOTTOM);
  cairo_set_line_width(cr, TRACE_WIDTH);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_save(cr);
  cairo_rectangle(cr, PLOT_LEFT, PLOT_TOP, PLOT_WIDTH, PLOT_HEIGHT);
  cairo_clip(cr);
  // Down the whole page, so that no change of colour falls on an end of the bands: a
  // reader takes the colour beyond an end from the end, and at a change either may come.
  cairo_pattern_t* bands = cairo_pattern_create_linear(0, 0, 0, PAGE_HEIGHT);
  if (bottom <= top) {  // thresholds crossed over: nothing lies within them
    colour(cr, YELLOW);
  } else {
    const struct {
      double y;
      Rgb rgb;
    } stops[] = {{0, YELLOW}, {top, YELLOW}, {top, GREEN}, {bottom, GREEN}, {bottom, YELLOW}, {PAGE_HEIGHT, YELLOW}};
    for (const auto& [y, c] : stops) cairo_pattern_add_color_stop_rgb(bands, y / PAGE_HEIGHT, c.r, c.g, c.b);
    cairo_set_source(cr, bands);
  }
  cairo_pattern_destroy(bands);
  trace_path(cr, sh, m);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A key for every colour of the plot, in a row under the count; its lines end and turn
// as the trace does.
void draw_key(cairo_t* cr, const Sheet& sh) {
  cairo_save(cr);
  font(cr, 9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  constexpr double SWATCH_W = 18, SWATCH_H = 9, SWATCH_GAP = 6, ENTRY_GAP = 16;
  const double y = PLOT_BOTTOM + 36;
  double x = PLOT_LEFT;
  enum class Kind { Line, Dashed, Box };
  struct Entry {
    Rgb rgb;
    Kind kind;
    const std::string* label;
  };
  const Entry entries[] = {{GREEN, Kind::Line, &sh.withinLegend},
                           {YELLOW, Kind::Line, &sh.outsideLegend},
                           {LIGHT_MAGENTA, Kind::Dashed, &sh.thresholdLegend},
                           {OUTAGE, Kind::Box, &sh.outageLegend},
                           {SILENCE, Kind::Box, &sh.silenceLegend}};
  for (const Entry& e : entries) {
    colour(cr, BLACK);  // the plot's own background, so the lines look as they do there
    cairo_rectangle(cr, x, y, SWATCH_W, SWATCH_H);
    cairo_fill(cr);
    colour(cr, e.rgb);
    if (e.kind == Kind::Box) {
      cairo_rectangle(cr, x + 1, y + 1, SWATCH_W - 2, SWATCH_H - 2);
      cairo_fill(cr);
    } else {
      cairo_set_line_width(cr, e.kind == Kind::Dashed ? LIMIT_WIDTH : 1.5);
      cairo_set_dash(cr, e.kind == Kind::Dashed ? LIMIT_DASH : nullptr, e.kind == Kind::Dashed ? 2 : 0, 0);
      line(cr, x + 2, y + SWATCH_H / 2, x + SWATCH_W - 2, y + SWATCH_H / 2);
      cairo_set_dash(cr, nullptr, 0, 0);
    }
    colour(cr, BLACK);
    text(cr, *e.label, x + SWATCH_W + SWATCH_GAP, y + 8, Align::Left);
    cairo_text_extents_t te;
    cairo_text_extents(cr, cp866::to_utf8(*e.label).c_str(), &te);
    x += SWATCH_W + SWATCH_GAP + te.x_advance + ENTRY_GAP;
  }
  cairo_restore(cr);
}

}  // namespace

// The heading and the key lie outside the plot's rectangle, so they may come first; the
// plot is drawn in order from its background up. Labels of the axes and the grid come
// each beside its own line, so the PDF places each of them on its own.
void render_sheet_frame(cairo_t* cr, const Sheet& sh) {
  colour(cr, WHITE);
  cairo_paint(cr);
  draw_heading(cr, sh);
  colour(cr, BLACK);
  cairo_rectangle(cr, PLOT_LEFT, PLOT_TOP, PLOT_WIDTH, PLOT_HEIGHT);
  cairo_fill(cr);
  draw_key(cr, sh);
}

void render_sheet_readings(cairo_t* cr, const Sheet& sh) {
  const Mapping m = mapping_of(sh);
  draw_spans(cr, sh.selection->silences, SILENCE, m);
  draw_spans(cr, sh.selection->outages, OUTAGE, m);
  cairo_set_line_width(cr, GRID_WIDTH);
  draw_frequency_grid(cr, sh, m);
  draw_time_grid(cr, sh, m);
  draw_thresholds(cr, sh, m, false);
  draw_trace(cr, sh, m);
  draw_thresholds(cr, sh, m, true);
  colour(cr, BLACK);
  font(cr, 10);
  text(cr, sh.extremes, PAGE_WIDTH / 2, 104, Align::Centre);
  font(cr, 9);
  text(cr, sh.count, PLOT_LEFT, PLOT_BOTTOM + 27, Align::Left);
}

void render_sheet(cairo_t* cr, const Sheet& sh) {
  render_sheet_frame(cr, sh);
  render_sheet_readings(cr, sh);
}

void render_prepare_fonts() {
  // No surface: cairo numbers every surface it makes, and the SVG shows its page's number.
  RenderFonts& f = render_fonts();
  for (int bold = 0; bold < 2; ++bold) {
    if (f.faces[bold]) continue;  // prepared before
    cairo_font_face_t* face = font_from_file(FONT_FILES[bold]);
    if (!font_opens(face)) {
      cairo_font_face_destroy(face);
      face = cairo_toy_font_face_create(FONT, CAIRO_FONT_SLANT_NORMAL, FONT_WEIGHTS[bold]);
      font_opens(face);
    }
    f.faces[bold] = face;
  }
}

void render_release_caches() {
  RenderFonts& f = render_fonts();
  for (cairo_font_face_t*& face : f.faces) {
    cairo_font_face_destroy(face);
    face = nullptr;
  }
  cairo_debug_reset_static_data();
  FcFini();
}
