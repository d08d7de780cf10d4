/*
 * Draws the report as a PDF in memory with cairo and writes it to disk once cairo has finished
 * without an error. The first page holds the indicators, a histogram and the grid time curve; the
 * pages after it list events, days and gaps. Strings are code page 866 until text turns them into
 * UTF-8 for cairo. Colour, line width and font belong to the shared cairo context and stay as the
 * last helper set them, so the order of the drawing calls matters.
 */
#include "report/pdf_report.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "report/iso_time.h"
#include "report/out_file.h"

namespace {

constexpr double PAGE_W = 595.28, PAGE_H = 841.89;  // A4 portrait, points
constexpr double MARGIN = 48;
constexpr const char* FONT = "DejaVu Sans";
constexpr double BAND_MHZ[3] = {50, 100, 200};
// At 15 points a line from the top margin, the 48th baseline lies at 48 + 47 * 15 = 753, above the
// bottom margin at about 794. A larger count or spacing must still fit.
constexpr size_t EVENTS_PER_PAGE = 48;  // lines of a list page
constexpr size_t PAGE_GAPS = 40;        // the rest are in gaps.csv

// std::type_identity_t keeps the format out of deduction, so Args come from the values alone and
// the format is checked against them.
template <class... Args>
std::string format(FormatOf<std::type_identity_t<Args>...> fmt, Args... args) {
  char buf[256];
  checked_snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Cairo calls this for each piece of the PDF; closure is the string pdf_report_write passed when
// it made the surface.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void font(cairo_t* cr, double size, bool bold = false) {
  cairo_select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Code page 866 text with its baseline at y; right-aligned when right.
void text(cairo_t* cr, const std::string& cp866Text, double x, double y, bool right = false) {
  if (cp866Text.empty()) return;
  const std::string u = cp866::to_utf8(cp866Text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, u.c_str(), &e);
  // Right-aligned text starts its own advance width to the left of x, so values of different
  // length end at the same edge.
  cairo_move_to(cr, right ? x - e.x_advance : x, y);
  cairo_show_text(cr, u.c_str());
}

struct Pair {
  std::string label, value;
};

// The rows of the first page's table, label and value, in the order drawn. first_page places what
// follows below them, so one more row moves the charts down.
std::vector<Pair> indicator_pairs(const QualityResult& r, const QualityConfig& c) {
  auto n = [](uint64_t v) { return format("%llu", (unsigned long long)v); };
  return {
      {"EN 50160: N / N1 / N2"_cp, n(r.n10) + " / " + n(r.n1) + " / " + n(r.n2)},
      {"10-с значений с отметкой"_cp, n(r.flagged10)},
      {"N1/N <= 0,5 % и N2 = 0"_cp, r.en50160Met ? "выполнено"_cp : "не выполнено"_cp},
      {"Среднее, СКО"_cp, format("%.4f Гц, %.2f мГц"_cp, r.meanHz, r.sdMhz)},
      {"Процентили 1 / 5 / 10 %"_cp,
       format("%.4f / %.4f / %.4f Гц"_cp, r.percentileHz[0], r.percentileHz[1], r.percentileHz[2])},
      {"Процентили 90 / 95 / 99 %"_cp,
       format("%.4f / %.4f / %.4f Гц"_cp, r.percentileHz[3], r.percentileHz[4], r.percentileHz[5])},
      {format("Вне +-%.0f мГц (стандартный диапазон)"_cp, c.area.standardMhz),
       format("+%llu / -%llu с"_cp, (unsigned long long)r.aboveStandardS, (unsigned long long)r.belowStandardS)},
      {format("Вне +-%.0f мГц (наибольшее отклонение)"_cp, c.area.maxDeviationMhz),
       format("+%llu / -%llu с"_cp, (unsigned long long)r.aboveMaxDeviationS,
              (unsigned long long)r.belowMaxDeviationS)},
      {format("Выходы за %.0f мГц без возврата за %d мин"_cp, 2 * c.area.standardMhz, c.area.restoreMinutes),
       format("+%llu / -%llu", (unsigned long long)r.excursionsAbove, (unsigned long long)r.excursionsBelow)},
      {"Минут вне +-50 / 100 / 200 мГц, выше"_cp,
       format("%.1f / %.1f / %.1f", r.aboveBandS[0] / 60.0, r.aboveBandS[1] / 60.0, r.aboveBandS[2] / 60.0)},
      {"Минут вне +-50 / 100 / 200 мГц, ниже"_cp,
       format("%.1f / %.1f / %.1f", r.belowBandS[0] / 60.0, r.belowBandS[1] / 60.0, r.belowBandS[2] / 60.0)},
      {"15-мин СКО, квантили 90 / 99 %"_cp, format("%.2f / %.2f мГц"_cp, r.sd15Quantile90Mhz, r.sd15Quantile99Mhz)},
      {"Наибольшая df/dt за 500 мс"_cp, format("%+.3f Гц/с"_cp, r.maxRocofHzPerS)},
      {"Событий, пропусков дольше 10 с"_cp, n(r.events.size()) + ", " + n(r.gaps.size())},
  };
}

// Leaves black and a width of 0.6 set; the zero line in draw_curve is stroked with that width.
void frame(cairo_t* cr, double x, double y, double w, double h) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.6);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

void draw_histogram(cairo_t* cr, const QualityResult& r, double x, double y, double w, double h) {
  // Drawn in the font and colour the caller left, unlike the axis labels below, which set their
  // own.
  text(cr, "Распределение 1-с значений, отклонение от номинала, мГц"_cp, x, y - 6);
  frame(cr, x, y, w, h);
  const auto& bins = r.pageHistogram;
  const uint64_t peak = bins.empty() ? 0 : *std::max_element(bins.begin(), bins.end());
  const double first = r.pageHistogramFirstMhz, span = double(bins.size()) * r.pageHistogramBinMhz;
  // Maps a deviation to the page linearly: if the bins began at -250 and spanned 500 mHz, 0 would
  // fall at x + w / 2.
  auto x_of = [&](double mhz) { return x + (mhz - first) / span * w; };
  // The bands, lightest outermost.
  const double shades[3] = {0.82, 0.9, 0.95};
  // From the widest band to the narrowest, since each one paints over the middle of the one
  // before. The other order would leave just the palest visible.
  for (int k = 2; k >= 0; --k) {
    cairo_set_source_rgb(cr, shades[k], shades[k], 1);
    cairo_rectangle(cr, x_of(-BAND_MHZ[k]), y, x_of(BAND_MHZ[k]) - x_of(-BAND_MHZ[k]), h);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0.45, 0);
  // A peak of 0 skips the bars, which would otherwise divide by it.
  for (size_t b = 0; peak && b < bins.size(); ++b) {
    // Heights are relative to the fullest bin, with 4 points kept free on top: at h = 170 the peak
    // is 166 high and a bin half as full 83.
    const double bh = double(bins[b]) / double(peak) * (h - 4);
    const double bw = w / double(bins.size());
    // Leaves half a point between bars, but keeps a bar at least that wide when there are many
    // bins.
    if (bh > 0) cairo_rectangle(cr, x + double(b) * bw, y + h - bh, std::max(bw - 0.5, 0.5), bh);
  }
  // The rectangles were gathered into one path and are filled together.
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  font(cr, 7);
  // A label each 50 mHz from the first bin's edge; the 8 points to the left roughly centre it.
  for (double m = first; m <= first + span; m += 50) text(cr, format("%+.0f", m), x_of(m) - 8, y + h + 10);
}

void draw_curve(cairo_t* cr, const QualityResult& r, int64_t fromUs, int64_t toUs, double x, double y, double w,
                double h) {
  font(cr, 9);
  text(cr, "Отклонение времени сети, с"_cp, x, y - 6);
  frame(cr, x, y, w, h);
  // Both start at 0 rather than at the first point, which keeps the zero line inside the frame
  // even when the curve stays on one side of it.
  double lo = 0, hi = 0;
  for (const CurvePoint& p : r.curve)
    if (p.known) lo = std::min(lo, p.gridTimeS), hi = std::max(hi, p.gridTimeS);
  // A nearly flat curve gets a scale of one second, so small wobbles are not blown up and y_of has
  // no zero to divide by: -0.2 to 0.3 becomes -0.2 to 0.8.
  if (hi - lo < 1) hi = lo + 1;
  auto x_of = [&](int64_t us) { return x + double(us - fromUs) / double(std::max<int64_t>(toUs - fromUs, 1)) * w; };
  // Cairo's y grows downward, so lo lands on the bottom edge y + h and hi on the top edge y.
  auto y_of = [&](double s) { return y + h - (s - lo) / (hi - lo) * h; };
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_move_to(cr, x, y_of(0));
  cairo_line_to(cr, x + w, y_of(0));
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.7);
  cairo_set_line_width(cr, 0.8);
  bool pen = false;
  for (const CurvePoint& p : r.curve) {
    if (!p.known) {  // a gap stays a gap
      pen = false;
      continue;
    }
    // The first point, and the first one after a gap, starts a new stretch of the path, so the
    // stroke draws nothing across the gap.
    if (!pen) cairo_move_to(cr, x_of(p.atUs), y_of(p.gridTimeS));
    cairo_line_to(cr, x_of(p.atUs), y_of(p.gridTimeS));
    pen = true;
  }
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  font(cr, 7);
  text(cr, format("%+.2f", hi), x - 3, y + 7, true);
  text(cr, format("%+.2f", lo), x - 3, y + h, true);
  text(cr, dotted_date_of(fromUs), x, y + h + 10);
  // toUs is the first moment after the range; one microsecond less still belongs to the last day,
  // where midnight itself would print the next date.
  text(cr, dotted_date_of(toUs - 1), x + w, y + h + 10, true);
}

void first_page(cairo_t* cr, const QualityResult& r, const QualityConfig& c, const char* title,
                const std::string& firstDay, const std::string& lastDay) {
  // The baseline that moves down the page. The 14 indicator rows take it from 100 to 282; the
  // histogram then spans 318 to 488 and the curve 542 to 712, with dates at 722. About five more
  // rows would fit before the dates pass the bottom margin.
  double y = MARGIN + 10;
  cairo_set_source_rgb(cr, 0, 0, 0);
  font(cr, 15, true);
  text(cr, title, MARGIN, y);
  y += 20;
  font(cr, 11);
  text(cr,
       format("Качество частоты с %s по %s, номинал %.0f Гц, зона %s"_cp, firstDay.c_str(), lastDay.c_str(),
              c.nominalHz, c.area.name),
       MARGIN, y);
  y += 22;
  font(cr, 9);
  for (const Pair& p : indicator_pairs(r, c)) {
    text(cr, p.label, MARGIN, y);
    text(cr, p.value, PAGE_W - MARGIN, y, true);
    y += 13;
  }
  font(cr, 10, true);
  text(cr, r.en50160Met ? "EN 50160: частота в норме"_cp : "EN 50160: частота не в норме"_cp, MARGIN, y + 6);
  font(cr, 9);
  draw_histogram(cr, r, MARGIN, y + 36, PAGE_W - 2 * MARGIN, 170);
  // Starts 20 points further in to make room for the scale figures, which draw_curve writes to the
  // left of its frame.
  draw_curve(cr, r, c.startUs, c.endUs, MARGIN + 20, y + 260, PAGE_W - 2 * MARGIN - 20, 170);
}

// Events and days, as many pages as they need.
void list_pages(cairo_t* cr, const QualityResult& r, const QualityConfig& c) {
  // The whole list is gathered first and cut into pages afterwards, so a section may begin or
  // break anywhere on a page.
  std::vector<std::string> lines;
  lines.push_back("События"_cp);
  for (const GridEvent& e : r.events) {
    std::string l = format("%s %s - %s", dotted_date_of(e.startUs).c_str(), clock_text_of(e.startUs).c_str(),
                           clock_text_of(e.endUs).c_str());
    if (e.kinds & EVENT_FREQUENCY) l += " F"_cp;
    if (e.kinds & EVENT_ROCOF) l += " df/dt"_cp;
    if (e.kinds & EVENT_VOLTAGE) l += " Uвх"_cp;
    if (e.haveExtreme) l += format(", %+.0f мГц в %s"_cp, e.extremeMhz, clock_text_of(e.extremeUs).c_str());
    if (e.haveRocof) l += format(", df/dt %+.3f Гц/с"_cp, e.maxRocofHzPerS);
    // Negative means the frequency did not come back, and the part is left out.
    if (e.backWithinUs >= 0) l += format(", возврат через %.0f с"_cp, double(e.backWithinUs - e.startUs) / US_PER_S);
    lines.push_back(l);
  }
  if (r.events.empty()) lines.push_back("нет"_cp);
  lines.push_back("");
  lines.push_back("Полнота: дата, ожидалось, записано, нет Uвх (с), пропуск (с), время сети (с)"_cp);
  for (const DayQuality& d : r.days) {
    const std::string expected = c.rulesKnown ? format("%.0f", d.expectedReadings) : std::string("-");
    std::string l =
        format("%s  %s  %llu  %.1f  %.1f", dotted_date_of(d.startUs).c_str(), expected.c_str(),
               (unsigned long long)d.readings, double(d.noVoltageUs) / US_PER_S, double(d.missingUs) / US_PER_S);
    l += d.gridKnown ? format("  %+.3f", d.gridTimeEndS) : std::string("  -");
    lines.push_back(l);
  }
  lines.push_back("");
  lines.push_back(format("Пропуски дольше 10 с: %zu"_cp, r.gaps.size()));
  // Lists at most PAGE_GAPS gaps, while the heading gives the full number: of 45, 40 are listed
  // and the last line tells of 5 more.
  for (size_t k = 0; k < std::min(r.gaps.size(), PAGE_GAPS); ++k) {
    const GridGap& g = r.gaps[k];
    lines.push_back(format("%s %s - %s %s %s", dotted_date_of(g.fromUs).c_str(), clock_text_of(g.fromUs).c_str(),
                           dotted_date_of(g.toUs).c_str(), clock_text_of(g.toUs).c_str(),
                           g.kind == SpanKind::Missing ? "нет отсчетов"_cp : "нет Uвх"_cp));
  }
  if (r.gaps.size() > PAGE_GAPS) lines.push_back(format("... и еще %zu (gaps.csv)"_cp, r.gaps.size() - PAGE_GAPS));
  for (size_t at = 0; at < lines.size(); at += EVENTS_PER_PAGE) {
    cairo_show_page(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    font(cr, 8.5);
    double y = MARGIN;
    for (size_t k = at; k < std::min(lines.size(), at + EVENTS_PER_PAGE); ++k, y += 15) text(cr, lines[k], MARGIN, y);
  }
}

}  // namespace

int pdf_report_write(const std::string& path, const QualityResult& r, const QualityConfig& c, const char* title,
                     const std::string& firstDay, const std::string& lastDay) {
  // Must outlive the surface, which appends to it until it is finished.
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(append, &bytes, PAGE_W, PAGE_H);
  cairo_t* cr = cairo_create(s);
  first_page(cr, r, c, title, firstDay, lastDay);
  list_pages(cr, r, c);
  // Cairo keeps its first error in the context and ignores later drawing, so one look after all
  // the pages covers them; it has to come before cairo_destroy.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Writes out the rest of the PDF through append; until then bytes is incomplete. Errors in this
  // step show in the surface's status, not the context's.
  cairo_surface_finish(s);
  const bool finished = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  // What cairo and fontconfig keep for a next page: there is none.
  cairo_debug_reset_static_data();
  // Comes after cairo's reset, which lets go of the fontconfig objects in its caches.
  FcFini();
  // No file has been opened yet, so a failed drawing leaves an older report as it was.
  if (!drawn || !finished) return -1;
  OutFile f;
  if (out_open(&f, path) != 0) return -1;
  out_put(&f, bytes);
  return out_publish(&f);
}
