/*
 * Lays out a finished quality result as one string of console text, section by section: 10-second
 * values, 1-second values, events, days and gaps. The figures and the verdict arrive ready; only
 * units, column widths and the choice of optional rows are settled here. Each piece is formatted
 * on its own and appended.
 */
#include "report/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/checked_format.h"
#include "pc/cp866.h"
#include "report/iso_time.h"

namespace {

// type_identity_t keeps the format out of deduction, so Args come from the arguments alone and the
// format is checked against them. Each piece has a buffer of 256 bytes, so long lines are appended
// in parts.
template <class... Args>
std::string format(FormatOf<std::type_identity_t<Args>...> fmt, Args... args) {
  char buf[256];
  checked_snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

constexpr int LABEL_WIDTH = 52;
constexpr size_t TABLE_GAPS = 20;  // the rest are in gaps.csv

// A label padded to the column (one byte a character in code page 866), then the value.
void row(std::string* out, const char* label, const std::string& value) {
  std::string l = label;
  // A 10-byte label gets 42 spaces. The test also keeps the unsigned subtraction from wrapping for
  // a label over 52 bytes, which is printed whole.
  if (l.size() < LABEL_WIDTH) l.append(LABEL_WIDTH - l.size(), ' ');
  *out += "  " + l + value + "\n";
}

std::string seconds_text(uint64_t above, uint64_t below) {
  return format("+%llu / -%llu с"_cp, (unsigned long long)above, (unsigned long long)below);
}

std::string minutes_text(uint64_t above, uint64_t below) {
  return format("+%.1f / -%.1f мин"_cp, double(above) / 60, double(below) / 60);
}

// Joins the kinds in a fixed order with a plus sign. All three make 11 bytes, which fits the
// 12-byte column of the event lines.
std::string event_kind_text(uint8_t k) {
  std::string s;
  if (k & EVENT_FREQUENCY) s += "F"_cp;
  if (k & EVENT_ROCOF) s += s.empty() ? "df/dt"_cp : "+df/dt"_cp;
  if (k & EVENT_VOLTAGE) s += s.empty() ? "Uвх"_cp : "+Uвх"_cp;
  return s;
}

}  // namespace

std::string report_table(const QualityResult& r, const QualityConfig& c, const char* title, const std::string& firstDay,
                         const std::string& lastDay) {
  std::string out;
  if (title && *title) out += std::string(title) + "\n";
  out += format("Качество частоты с %s по %s, номинал %.0f Гц, зона %s\n"_cp, firstDay.c_str(), lastDay.c_str(),
                c.nominalHz, c.area.name);
  out += "\n"_cp;
  out += "EN 50160 (10-с значения):\n"_cp;
  row(&out, "N, значений без отметки"_cp, format("%llu", (unsigned long long)r.n10));
  row(&out, "N1, вне +-1 %"_cp, format("%llu", (unsigned long long)r.n1));
  row(&out, "N2, вне +4 % / -6 %"_cp, format("%llu", (unsigned long long)r.n2));
  row(&out, "Значений с отметкой"_cp, format("%llu", (unsigned long long)r.flagged10));
  row(&out, "N1/N <= 0,5 % и N2 = 0"_cp, r.en50160Met ? "выполнено"_cp : "не выполнено"_cp);
  out += "\n";
  out += format("Показатели по 1-с значениям (стандартный диапазон +-%.0f мГц):\n"_cp, c.area.standardMhz);
  row(&out, "Секунд со значением / с отметкой"_cp,
      format("%llu / %llu", (unsigned long long)r.seconds, (unsigned long long)r.flaggedSeconds));
  // Without a single second the mean and percentiles have no basis, so their rows are left out;
  // the counters below are still printed.
  if (r.seconds) {
    row(&out, "Среднее"_cp, format("%.4f Гц"_cp, r.meanHz));
    row(&out, "Стандартное отклонение"_cp, format("%.2f мГц"_cp, r.sdMhz));
    // percentileHz runs 1, 5, 10, 90, 95, 99 %.
    row(&out, "Процентили 1 / 5 / 10 %"_cp,
        format("%.4f / %.4f / %.4f Гц"_cp, r.percentileHz[0], r.percentileHz[1], r.percentileHz[2]));
    row(&out, "Процентили 90 / 95 / 99 %"_cp,
        format("%.4f / %.4f / %.4f Гц"_cp, r.percentileHz[3], r.percentileHz[4], r.percentileHz[5]));
    row(&out, "Наименьшее / наибольшее 1-с значение"_cp,
        format("%.4f / %.4f Гц"_cp, r.lowestSecondHz, r.highestSecondHz));
  }
  row(&out, "Вне стандартного диапазона"_cp, seconds_text(r.aboveStandardS, r.belowStandardS));
  // The temporary label lives until row returns, and row copies it.
  row(&out, format("Вне наибольшего отклонения +-%.0f мГц"_cp, c.area.maxDeviationMhz).c_str(),
      seconds_text(r.aboveMaxDeviationS, r.belowMaxDeviationS));
  // The limit shown is twice the standard range: 50 mHz would give 100.
  row(&out,
      format("Выходы за %.0f мГц без возврата за %d мин"_cp, 2 * c.area.standardMhz, c.area.restoreMinutes).c_str(),
      format("+%llu / -%llu", (unsigned long long)r.excursionsAbove, (unsigned long long)r.excursionsBelow));
  for (int k = 0; k < 3; ++k)
    row(&out, format("Вне +-%.0f мГц"_cp, BANDS_MHZ[k]).c_str(), minutes_text(r.aboveBandS[k], r.belowBandS[k]));
  row(&out, "15-мин СКО: квантили 90 / 99 %"_cp,
      format("%.2f / %.2f мГц (%llu)"_cp, r.sd15Quantile90Mhz, r.sd15Quantile99Mhz, (unsigned long long)r.sd15Count));
  row(&out, "Наибольшая df/dt за 500 мс"_cp, format("%+.3f Гц/с"_cp, r.maxRocofHzPerS));
  out += "\n";
  out += format("События (%zu):\n"_cp, r.events.size());
  for (const GridEvent& e : r.events) {
    std::string line = format("  %s %s-%s %-12s", dotted_date_of(e.startUs).c_str(), clock_text_of(e.startUs).c_str(),
                              clock_text_of(e.endUs).c_str(), event_kind_text(e.kinds).c_str());
    if (e.haveExtreme) line += format(" %+.0f мГц в %s"_cp, e.extremeMhz, clock_text_of(e.extremeUs).c_str());
    if (e.haveRocof) line += format(" df/dt %+.3f Гц/с"_cp, e.maxRocofHzPerS);
    // backWithinUs is a moment, not a duration: a start at 10 s and a return at 25 s print 15. A
    // negative value means there is no return to show.
    if (e.backWithinUs >= 0) line += format(" возврат %.0f с"_cp, double(e.backWithinUs - e.startUs) / US_PER_S);
    out += line + "\n";
  }
  out += "\n";
  out += "Полнота и время сети:\n"_cp;
  // Heading and day lines share their column ends, after the date at 23, 34, 46, 58 and 73
  // characters; a width changed in one must be changed in the other.
  out += "  Дата        Ожидалось   Записано  Нет Uвх, с  Пропуск, с  Время сети, с\n"_cp;
  for (const DayQuality& d : r.days) {
    // The expected count rests on the recorder's settings; without them a dash fills the same 10
    // places.
    const std::string expected = c.rulesKnown ? format("%10.0f", d.expectedReadings) : std::string("         -");
    out += format("  %s %s %10llu %11.1f %11.1f", dotted_date_of(d.startUs).c_str(), expected.c_str(),
                  (unsigned long long)d.readings, double(d.noVoltageUs) / US_PER_S, double(d.missingUs) / US_PER_S);
    // Both branches end the line and take 15 places before the newline.
    out += d.gridKnown ? format(" %14.3f\n", d.gridTimeEndS) : std::string("              -\n");
  }
  if (!r.gaps.empty()) {
    out += format("Пропуски дольше 10 с (%zu):\n"_cp, r.gaps.size());
    // With 25 gaps, 20 are listed and the closing line says 5 more.
    for (size_t k = 0; k < std::min(r.gaps.size(), TABLE_GAPS); ++k) {
      const GridGap& g = r.gaps[k];
      out += format("  %s %s - %s %s %s\n", dotted_date_of(g.fromUs).c_str(), clock_text_of(g.fromUs).c_str(),
                    dotted_date_of(g.toUs).c_str(), clock_text_of(g.toUs).c_str(),
                    g.kind == SpanKind::Missing ? "нет отсчетов"_cp : "нет Uвх"_cp);
    }
    if (r.gaps.size() > TABLE_GAPS) out += format("  ... и еще %zu\n"_cp, r.gaps.size() - TABLE_GAPS);
  }
  return out;
}
