// The grid-quality figures of a range of days, worked out slice by slice as the time
// line hands them out: memory stays the same however long the range (the 1-s values go
// into a histogram; per day only a few numbers are kept).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/grid_figures.h"
#include "common/timeline.h"

// The standard frequency range and its companions of a synchronous area.
struct AreaRule {
  const char* name;
  double standardMhz;      // standard frequency range, +-
  double maxDeviationMhz;  // maximum instantaneous frequency deviation
  int restoreMinutes;      // time to restore frequency
  double returnMhz;        // back within this by the time to restore
};
extern const AreaRule AREA_RULES[];
extern const int AREA_RULE_COUNT;
const AreaRule* area_rule(const char* name);  // nullptr when unknown

struct QualityConfig {
  double nominalHz = 50;
  AreaRule area{};
  double eventsBeyondMhz = 100;
  double rocofBeyondHzPerS = 0.1;
  int64_t startUs = 0, endUs = 0;  // the range reported: standard time
  int64_t gridFromUs = 0;          // grid time counts from here (may be before startUs)
  bool rulesKnown = true;          // the recorder's rates are known: readings can be expected
  uint32_t rateInCycles = 1, rateOutCycles = 1;
  int curvePoints = 1440;  // grid-time curve points kept for the page
};

// Rows as they are worked out, for files that take them one by one.
enum class ValueLevel { Second, TenSeconds, Minute };
struct QualityRows {
  virtual void value(ValueLevel level, int64_t startUs, uint64_t cycles, uint64_t durationUs, bool flagged) = 0;
  // The grid time at the end of a minute; known false when the minute had no cycle.
  virtual void grid_minute(int64_t startUs, bool known, double gridTimeS, bool gap) = 0;
  virtual ~QualityRows() = default;
};

enum : uint8_t { EVENT_FREQUENCY = 1, EVENT_ROCOF = 2, EVENT_VOLTAGE = 4 };
struct GridEvent {
  int64_t startUs = 0, endUs = 0;
  uint8_t kinds = 0;
  bool haveExtreme = false;
  double extremeMhz = 0;  // deviation from nominal with the largest size, signed
  int64_t extremeUs = 0;
  bool haveRocof = false;
  double maxRocofHzPerS = 0;  // signed, the largest size
  int64_t backWithinUs = -1;  // first second within the standard range after the end; -1 none
};

struct GridGap {
  SpanKind kind;
  int64_t fromUs, toUs;
};

struct DayQuality {
  int64_t startUs = 0;
  uint64_t readings = 0, noVoltageReadings = 0;
  double expectedReadings = 0;
  int64_t missingUs = 0, noVoltageUs = 0;
  bool gridKnown = false;
  double gridTimeEndS = 0;
};

struct CurvePoint {
  int64_t atUs;
  bool known;
  double gridTimeS;
};

struct QualityResult {
  // EN 50160, 10-s values.
  uint64_t n10 = 0, n1 = 0, n2 = 0, flagged10 = 0;
  bool en50160Met = false;
  // From the 1-s values without a flag.
  uint64_t seconds = 0, flaggedSeconds = 0;
  double meanHz = 0, sdMhz = 0;
  double percentileHz[6] = {};  // 1, 5, 10, 90, 95, 99
  uint64_t aboveStandardS = 0, belowStandardS = 0, aboveMaxDeviationS = 0, belowMaxDeviationS = 0;
  uint64_t aboveBandS[3] = {}, belowBandS[3] = {};  // beyond 50, 100, 200 mHz
  uint64_t excursionsAbove = 0, excursionsBelow = 0;
  double sd15Quantile90Mhz = 0, sd15Quantile99Mhz = 0;
  uint64_t sd15Count = 0;
  bool haveValues = false;
  double lowestSecondHz = 0, highestSecondHz = 0;
  double maxRocofHzPerS = 0;  // signed, the largest size
  std::vector<GridEvent> events;
  std::vector<GridGap> gaps;  // longer than GAP_LISTED_US
  std::vector<DayQuality> days;
  std::vector<CurvePoint> curve;
  // The histogram of the 1-s values for the page: 5 mHz bins around nominal.
  std::vector<uint64_t> pageHistogram;
  double pageHistogramFirstMhz = 0;  // deviation at the left edge of bin 0
  double pageHistogramBinMhz = 0;
};

constexpr int64_t GAP_LISTED_US = 10 * US_PER_S;
constexpr int64_t EVENT_MERGE_US = 30 * US_PER_S;
constexpr double PERCENTILES[6] = {1, 5, 10, 90, 95, 99};
constexpr double BANDS_MHZ[3] = {50, 100, 200};

struct Quality;
// Made and owned by the caller (it is large).
Quality* quality_new(const QualityConfig& c, QualityRows* rows);
void quality_delete(Quality* q);
TimelineSink* quality_sink(Quality* q);
// What the day files said of day k of the range (after the time line was fed its readings).
void quality_day_readings(Quality* q, int day, uint64_t readings, uint64_t noVoltageReadings, uint64_t cyclesInside,
                          uint64_t cyclesOutside);
// After the time line's end: the remaining figures.
void quality_finish(Quality* q, QualityResult* out);
