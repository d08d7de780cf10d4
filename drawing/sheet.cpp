/*
 * Turns a reduced selection of readings and the recorder's thresholds into the texts, legends and
 * scales a drawing needs. The work has two phases: build_sheet_frame fills what the request and
 * the time axis give and stores a pointer to the selection, and build_sheet_readings later follows
 * that pointer to add the extremes, the counts and the frequency scale. The second phase also uses
 * the thresholds the first left in the sheet, so the order is fixed and the selection must outlive
 * both calls.
 */
#include "drawing/sheet.h"

#include <algorithm>
#include <cstdio>

#include "common/freq_record.h"
#include "pc/checked_format.h"
#include "pc/cp866.h"

namespace {

// type_identity_t keeps the format out of template deduction, so Args come from the values alone.
// The buffer bounds the result to 160 bytes with its terminator.
template <class... Args>
std::string format(FormatOf<std::type_identity_t<Args>...> fmt, Args... args) {
  char buf[160];
  checked_snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// The remainder is padded to three digits, so 50005 gives 50.005 and not 50.5.
std::string mhz_text(uint32_t mhz) { return format("%u.%03u", mhz / 1000, mhz % 1000); }

std::string hz_text(uint16_t period) { return format("%02.3f", period_to_hz(period)); }

// Period 0 stands for no threshold and is not converted to a frequency.
Threshold threshold(uint16_t period) { return period ? Threshold{true, period_to_hz(period)} : Threshold{}; }

std::string threshold_text(const Threshold& t) { return t.present ? format("%02.3f", t.hz) : std::string("-"); }

// "12:34:56.7" as the log table shows a moment.
std::string clock_text(uint32_t ticks) {
  ClockTime c = ticks_to_clock(ticks);
  return format("%02u:%02u:%02u.%u", c.hours, c.minutes, c.seconds, c.tenths);
}

// Both limits belong to the band.
bool in_band(const DrawRequest& r, uint16_t period) {
  auto mhz = uint32_t(period_to_mhz(period));
  return mhz >= r.lowMhz && mhz <= r.highMhz;
}

// "50.012Гц в 12:34:56.7", and whether the trace leaves it out.
std::string extreme_text(const Extreme& e, const DrawRequest& r) {
  if (!e.found) return "Нет Uвх"_cp;
  return hz_text(e.period) + "Гц в "_cp + clock_text(e.ticks) + (in_band(r, e.period) ? "" : " (вне полосы)"_cp);
}

// With nothing in the band to draw, the axis holds the band, within what mains can be.
constexpr int64_t EMPTY_AXIS_FLOOR_MHZ = 45000, EMPTY_AXIS_CEILING_MHZ = 55000;

// What the frequency axis must hold: the readings, and the thresholds that lie in the band
// near them (within the readings' own spread), so a far threshold does not squeeze the trace.
FrequencyScale scale_for(const Selection& s, const Sheet& sheet) {
  int64_t lo = INT64_MAX, hi = INT64_MIN, nearLo = INT64_MIN, nearHi = INT64_MAX;
  if (s.readings) {
    lo = period_to_mhz(s.lowest.period);
    hi = period_to_mhz(s.highest.period);
    // A threshold is near up to one spread beyond the readings, or up to the minimum span when
    // they lie closer together. Readings from 49800 to 50200 with a reach of 400 admit thresholds
    // from 49400 to 50600.
    const int64_t reach = std::max(hi - lo, MIN_FREQUENCY_SPAN_MHZ);
    nearLo = lo - reach;
    nearHi = hi + reach;
  } else {
    lo = std::clamp(int64_t(s.request.lowMhz), EMPTY_AXIS_FLOOR_MHZ, EMPTY_AXIS_CEILING_MHZ);
    hi = std::clamp(int64_t(s.request.highMhz), EMPTY_AXIS_FLOOR_MHZ, EMPTY_AXIS_CEILING_MHZ);
    // A band of 56000 to 60000 clamps to 55000 at both ends, which leaves no span, so the band
    // itself is taken.
    if (lo >= hi) {  // a band beyond them
      lo = s.request.lowMhz;
      hi = s.request.highMhz;
    }
  }
  // The near limits are already fixed, so one threshold widening the axis does not let the other
  // in.
  for (const Threshold* t : {&sheet.upper, &sheet.lower}) {
    auto mhz = int64_t(t->hz * 1000.0);
    if (!t->present || mhz < int64_t(s.request.lowMhz) || mhz > int64_t(s.request.highMhz)) continue;
    if (mhz < nearLo || mhz > nearHi) continue;
    lo = std::min(lo, mhz);
    hi = std::max(hi, mhz);
  }
  return frequency_scale(lo, hi);
}

}  // namespace

void build_sheet_frame(const Selection& s, const ThresholdPeriods& t, const char* title, Sheet* out) {
  const DrawRequest& r = s.request;
  out->selection = &s;
  out->title = title;
  out->heading = format("График изменения частоты %02u.%02u.%04u с %s по %s"_cp, unsigned(r.day), unsigned(r.month),
                        unsigned(r.year), clock_text(r.startTicks).c_str(), clock_text(r.endTicks).c_str());
  out->upper = threshold(t.upper);
  out->lower = threshold(t.lower);
  out->band =
      format("Частоты от %s до %s Гц, пороги %s и %s Гц"_cp, mhz_text(r.lowMhz).c_str(), mhz_text(r.highMhz).c_str(),
             threshold_text(out->lower).c_str(), threshold_text(out->upper).c_str());
  out->withinLegend = "между порогами"_cp;
  out->outsideLegend = "за порогами"_cp;
  out->thresholdLegend = "пороги"_cp;
  out->outageLegend = "Нет Uвх"_cp;
  out->silenceLegend = "Нет отсчетов"_cp;
  out->hertz = "Гц"_cp;
  out->time = "Время"_cp;
  out->timeStepSeconds = time_step_seconds(s.axis.lastSecond - s.axis.firstSecond);
}

void build_sheet_readings(Sheet* out) {
  const Selection& s = *out->selection;
  const DrawRequest& r = s.request;
  out->extremes =
      format("Fmax=%s, Fmin=%s", extreme_text(span_highest(s), r).c_str(), extreme_text(span_lowest(s), r).c_str());
  out->count = format("Отсчетов в полосе: %u, вне полосы: %u, без входного напряжения: %u"_cp, s.readings,
                      s.outOfBandReadings, s.noVoltageReadings);
  out->frequency = scale_for(s, *out);
}

// The selection must already hold its readings here.
void build_sheet(const Selection& s, const ThresholdPeriods& t, const char* title, Sheet* out) {
  build_sheet_frame(s, t, title, out);
  build_sheet_readings(out);
}
