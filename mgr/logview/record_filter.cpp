/*
 * Turns a reading into the text of a table row. The thresholds pick the row kind, which then
 * decides the frequency wording and the colour codes around it; time and frequency are also kept
 * apart for the printout.
 */
#include "mgr/logview/record_filter.h"

#include <cstdio>
#include <cstring>

#include "pc/cp866.h"

// Periods run opposite to frequencies, and both limits are inclusive: with upper 19800 and lower
// 20200, 20000 is plain while 19800 and 20200 are marked. A zero lower threshold wins even over
// the no-voltage value.
RowKind row_kind(const Thresholds& t, uint16_t periodUs) {
  if (t.lowerThrPeriod == 0) return RowKind::Plain;
  if (periodUs == PERIOD_NO_VOLTAGE) return RowKind::NoVoltage;
  if (periodUs >= t.lowerThrPeriod || periodUs <= t.upperThrPeriod) return RowKind::Marked;
  return RowKind::Plain;
}

void frequency_text(uint16_t periodUs, char* out, int size) {
  if (periodUs == 0)
    std::snprintf(out, size, "99.999");
  else
    std::snprintf(out, size, "%02.3f", period_to_hz(periodUs));
}

void format_row(const FreqRecord& r, const Thresholds& t, RowText* row) {
  ClockTime c = ticks_to_clock(r.ticks);
  char time[40];
  std::snprintf(time, sizeof time, "%02u:%02u:%02u.%u", c.hours, c.minutes, c.seconds, c.tenths);
  // A garbage tick count gives more hour digits; the table has room for ten characters.
  std::snprintf(row->time, sizeof row->time, "%.10s", time);

  row->kind = row_kind(t, r.periodUs);
  if (row->kind == RowKind::NoVoltage)
    std::snprintf(row->freq, sizeof row->freq, "%s", "Нет Uвх"_cp);
  else
    frequency_text(r.periodUs, row->freq, sizeof row->freq);

  int n;
  switch (row->kind) {
    case RowKind::Plain: n = std::snprintf(row->text, sizeof row->text, "%s %s", row->time, row->freq); break;
    case RowKind::Marked:
      n = std::snprintf(row->text, sizeof row->text, "%s \x01%c%s\x02", row->time, ROW_ATTR_MARKED, row->freq);
      break;
    default:
      n = std::snprintf(row->text, sizeof row->text, "%s \x01%c%s\x02", row->time, ROW_ATTR_NO_VOLTAGE, row->freq);
      break;
  }
  // snprintf returns the length it wanted, so a cut row is clamped to the characters actually
  // stored.
  row->length = n < int(sizeof row->text) ? n : int(sizeof row->text) - 1;
}
