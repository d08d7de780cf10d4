/*
 * Writes the report as a set of CSV files, each through its own OutFile. csv_open creates them all
 * and puts the headers; value and grid_minute then add rows as the days are read, and csv_finish
 * writes the summary files before it publishes anything. The row writers build their text in the
 * shared member line, so each row must be cleared, filled and put before the next begins. Write
 * errors stay in the OutFile and come to light when it is published.
 */
#include "report/csv_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "report/iso_time.h"
#include "report/out_file.h"

// Index into both FILES and CsvReport::files, so the order here must be the order of FILES;
// CSV_FILES, the last, is the count.
enum CsvFile { VALUES_10S, VALUES_1S, VALUES_1MIN, GRID_TIME, INDICATORS, EVENTS, GAPS, COMPLETENESS, CSV_FILES };

namespace {

struct FileSpec {
  const char* name;
  const char* header;
};
constexpr FileSpec FILES[CSV_FILES] = {
    {"values10s.csv", "time,utc,frequency_hz,cycles,flag\r\n"},
    {"values1s.csv", "time,utc,frequency_hz,cycles,flag\r\n"},
    {"values1min.csv", "time,utc,frequency_hz,cycles,flag\r\n"},
    {"grid_time.csv", "time,utc,grid_time_s,gap\r\n"},
    {"indicators.csv", "name,value,unit\r\n"},
    {"events.csv",
     "start,start_utc,end,end_utc,duration_s,kind,extreme_hz,extreme_deviation_mhz,extreme_time,"
     "time_to_extreme_s,max_rocof_hz_per_s,time_back_within_s\r\n"},
    {"gaps.csv", "start,start_utc,end,end_utc,duration_s,kind\r\n"},
    {"completeness.csv",
     "date,expected_readings,present_readings,no_voltage_readings,covered_s,missing_s,no_voltage_s,"
     "grid_time_end_s\r\n"},
};

// std::to_chars ignores the locale, so the decimal point stays a point: 49.98 with 6 decimals
// gives 49.980000. A number too long for the buffer appends nothing and leaves the field empty.
void fixed(std::string* out, double v, int decimals) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec == std::errc()) out->append(buf, end);
}

// The largest uint64_t has 20 digits, so the buffer suffices and the error code needs no look.
void integer(std::string* out, uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, end);
}

// Joins the names of the bits set with '+': frequency and rocof together give "frequency+rocof",
// no bit gives an empty string.
std::string event_kinds(uint8_t k) {
  std::string s;
  for (auto [bit, name] : {std::pair{EVENT_FREQUENCY, "frequency"}, {EVENT_ROCOF, "rocof"}, {EVENT_VOLTAGE, "voltage"}})
    if (k & bit) s += (s.empty() ? "" : "+") + std::string(name);
  return s;
}

}  // namespace

struct CsvReport : QualityRows {
  std::string dir;
  int32_t offsetS = 0;
  OutFile files[CSV_FILES];
  std::string line;

  // Appends two fields, standard time and UTC, each with its comma behind it. It does not clear
  // line, so write_events and write_gaps can call it twice for a start and an end.
  void moments(int64_t us) {
    iso_append_standard(&line, us, offsetS);
    line.push_back(',');
    iso_append_utc(&line, us, offsetS);
    line.push_back(',');
  }
  void value(ValueLevel level, int64_t startUs, uint64_t cycles, uint64_t durationUs, bool flagged) override {
    line.clear();
    moments(startUs);
    // Without cycles there is no frequency to give: the field stays empty while the count is
    // written as 0.
    if (cycles) fixed(&line, cycles_hz(cycles, durationUs), 6);
    line.push_back(',');
    integer(&line, cycles);
    line += flagged ? ",1\r\n" : ",0\r\n";
    const CsvFile f = level == ValueLevel::Second       ? VALUES_1S
                      : level == ValueLevel::TenSeconds ? VALUES_10S
                                                        : VALUES_1MIN;
    out_put(&files[f], line);
  }
  void grid_minute(int64_t startUs, bool known, double gridTimeS, bool gap) override {
    line.clear();
    moments(startUs + 60 * US_PER_S);  // the value at the minute's end
    if (known) fixed(&line, gridTimeS, 6);
    line += gap ? ",1\r\n" : ",0\r\n";
    out_put(&files[GRID_TIME], line);
  }
};

void CsvReportDeleter::operator()(CsvReport* c) const {
  // A published file, or one not yet opened, has handle -1 and is passed over, so this fits a
  // report at whatever stage it ends.
  for (OutFile& f : c->files) out_discard(&f);
  delete c;
}

CsvReportPtr csv_open(const std::string& dir, int32_t offsetS, std::string* failed) {
  CsvReportPtr c(new CsvReport);
  c->dir = dir;
  // Adds the missing separator in the style the folder already uses: "out/jan" becomes "out/jan/",
  // while "REPORTS" has no slash and becomes "REPORTS\". An empty folder stays empty, which leaves
  // bare file names.
  if (!c->dir.empty() && c->dir.back() != '\\' && c->dir.back() != '/')
    c->dir += c->dir.find('/') != std::string::npos ? '/' : '\\';
  c->offsetS = offsetS;
  for (int k = 0; k < CSV_FILES; ++k) {
    if (out_open(&c->files[k], c->dir + FILES[k].name) != 0) {
      *failed = c->dir + FILES[k].name;
      // Returning nullptr destroys c, and its deleter drops the files opened so far.
      return nullptr;
    }
    out_put(&c->files[k], FILES[k].header);
  }
  return c;
}

QualityRows* csv_rows(CsvReport* c) { return c; }

namespace {

// Uses a string of its own rather than the report's line. An empty unit still leaves its comma, so
// the row has three fields.
void indicator(OutFile* f, const char* name, double v, int decimals, const char* unit) {
  std::string line = name;
  line.push_back(',');
  fixed(&line, v, decimals);
  line += ',';
  line += unit;
  line += "\r\n";
  out_put(f, line);
}

void write_indicators(OutFile* f, const QualityResult& r, const QualityConfig& c) {
  indicator(f, "nominal_hz", c.nominalHz, 0, "Hz");
  indicator(f, "N", double(r.n10), 0, "");
  indicator(f, "N1", double(r.n1), 0, "");
  indicator(f, "N2", double(r.n2), 0, "");
  // No 10-second values gives 0 instead of a division by zero. 5 of 1000 gives 0.5000.
  indicator(f, "N1_share_percent", r.n10 ? 100.0 * double(r.n1) / double(r.n10) : 0.0, 4, "%");
  indicator(f, "en50160_met", r.en50160Met ? 1 : 0, 0, "");
  indicator(f, "flagged_10s", double(r.flagged10), 0, "");
  indicator(f, "seconds", double(r.seconds), 0, "s");
  indicator(f, "flagged_seconds", double(r.flaggedSeconds), 0, "s");
  indicator(f, "mean_hz", r.meanHz, 6, "Hz");
  indicator(f, "sd_mhz", r.sdMhz, 3, "mHz");
  static const char* const P_NAMES[6] = {"p01_hz", "p05_hz", "p10_hz", "p90_hz", "p95_hz", "p99_hz"};
  for (int k = 0; k < 6; ++k) indicator(f, P_NAMES[k], r.percentileHz[k], 5, "Hz");
  indicator(f, "standard_range_mhz", c.area.standardMhz, 0, "mHz");
  indicator(f, "seconds_above_standard_range", double(r.aboveStandardS), 0, "s");
  indicator(f, "seconds_below_standard_range", double(r.belowStandardS), 0, "s");
  indicator(f, "max_deviation_mhz", c.area.maxDeviationMhz, 0, "mHz");
  indicator(f, "seconds_above_max_deviation", double(r.aboveMaxDeviationS), 0, "s");
  indicator(f, "seconds_below_max_deviation", double(r.belowMaxDeviationS), 0, "s");
  indicator(f, "time_to_restore_min", c.area.restoreMinutes, 0, "min");
  indicator(f, "excursions_above", double(r.excursionsAbove), 0, "");
  indicator(f, "excursions_below", double(r.excursionsBelow), 0, "");
  for (int k = 0; k < 3; ++k) {
    char name[40];
    // The name carries the limit from BANDS_MHZ, so a change there renames the rows. The counters
    // hold seconds: 90 becomes 1.500 minutes.
    std::snprintf(name, sizeof name, "minutes_above_%.0fmhz", BANDS_MHZ[k]);
    indicator(f, name, double(r.aboveBandS[k]) / 60, 3, "min");
    std::snprintf(name, sizeof name, "minutes_below_%.0fmhz", BANDS_MHZ[k]);
    indicator(f, name, double(r.belowBandS[k]) / 60, 3, "min");
  }
  indicator(f, "sd15_p90_mhz", r.sd15Quantile90Mhz, 3, "mHz");
  indicator(f, "sd15_p99_mhz", r.sd15Quantile99Mhz, 3, "mHz");
  indicator(f, "sd15_count", double(r.sd15Count), 0, "");
  indicator(f, "lowest_1s_hz", r.lowestSecondHz, 6, "Hz");
  indicator(f, "highest_1s_hz", r.highestSecondHz, 6, "Hz");
  indicator(f, "max_rocof_hz_per_s", r.maxRocofHzPerS, 4, "Hz/s");
  indicator(f, "events", double(r.events.size()), 0, "");
  indicator(f, "gaps", double(r.gaps.size()), 0, "");
}

void write_events(CsvReport* c, const QualityResult& r, const QualityConfig& cfg) {
  for (const GridEvent& e : r.events) {
    // An alias of the report's line, the same string moments appends to; both write into one row.
    std::string& l = c->line;
    l.clear();
    c->moments(e.startUs);
    c->moments(e.endUs);
    fixed(&l, double(e.endUs - e.startUs) / US_PER_S, 1);
    l += ',' + event_kinds(e.kinds) + ',';
    if (e.haveExtreme) {
      // extremeMhz is the signed deviation from nominal in millihertz: -150 at 50 Hz gives
      // 49.850000.
      fixed(&l, cfg.nominalHz + e.extremeMhz / 1000, 6);
      l.push_back(',');
      fixed(&l, e.extremeMhz, 3);
      l.push_back(',');
      iso_append_standard(&l, e.extremeUs, c->offsetS);
      l.push_back(',');
      fixed(&l, double(e.extremeUs - e.startUs) / US_PER_S, 1);
    } else {
      l += ",,";
    }
    l.push_back(',');
    if (e.haveRocof) fixed(&l, e.maxRocofHzPerS, 4);
    l.push_back(',');
    // A negative backWithinUs marks an event without a return; the field then stays empty.
    if (e.backWithinUs >= 0) fixed(&l, double(e.backWithinUs - e.startUs) / US_PER_S, 1);
    l += "\r\n";
    out_put(&c->files[EVENTS], l);
  }
}

void write_gaps(CsvReport* c, const QualityResult& r) {
  for (const GridGap& g : r.gaps) {
    c->line.clear();
    c->moments(g.fromUs);
    c->moments(g.toUs);
    fixed(&c->line, double(g.toUs - g.fromUs) / US_PER_S, 1);
    c->line += g.kind == SpanKind::Missing ? ",missing\r\n" : ",no_voltage\r\n";
    out_put(&c->files[GAPS], c->line);
  }
}

void write_completeness(CsvReport* c, const QualityResult& r, bool expected) {
  for (const DayQuality& d : r.days) {
    std::string& l = c->line;
    const std::string dotted = dotted_date_of(d.startUs);  // dd.mm.yyyy
    // Turns the date around by position: "31.01.2024" becomes "2024-01-31". The assignment also
    // clears what the last row left in line.
    l = dotted.substr(6, 4) + "-" + dotted.substr(3, 2) + "-" + dotted.substr(0, 2) + ",";
    // Without known rules there is no expected count, and an empty field tells that from a real 0.
    if (expected) integer(&l, uint64_t(std::llround(d.expectedReadings)));
    l.push_back(',');
    integer(&l, d.readings);
    l.push_back(',');
    integer(&l, d.noVoltageReadings);
    l.push_back(',');
    // What remains of a day of 86400 s: with 600 s missing and 60 s without voltage, 85740.0.
    fixed(&l, double(86400 * US_PER_S - d.missingUs - d.noVoltageUs) / US_PER_S, 1);
    l.push_back(',');
    fixed(&l, double(d.missingUs) / US_PER_S, 1);
    l.push_back(',');
    fixed(&l, double(d.noVoltageUs) / US_PER_S, 1);
    l.push_back(',');
    if (d.gridKnown) fixed(&l, d.gridTimeEndS, 6);
    l += "\r\n";
    out_put(&c->files[COMPLETENESS], l);
  }
}

}  // namespace

int csv_finish(CsvReport* c, const QualityResult& r, const QualityConfig& cfg, std::string* failed) {
  write_indicators(&c->files[INDICATORS], r, cfg);
  write_events(c, r, cfg);
  write_gaps(c, r);
  write_completeness(c, r, cfg.rulesKnown);
  // Begins after the last row is put, so a failure in an early file leaves the later ones
  // unpublished. Files already published stay.
  for (int k = 0; k < CSV_FILES; ++k) {
    if (out_publish(&c->files[k]) != 0) {
      *failed = c->dir + FILES[k].name;
      return -1;
    }
  }
  return 0;
}
