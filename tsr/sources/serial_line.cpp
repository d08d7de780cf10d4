/*
 * Classifies one line by trimming blanks, reading a number and then its unit, and brings periods
 * and frequencies alike to microseconds. The result starts as GARBAGE, so a return before kind is
 * set means no reading.
 */
#include "tsr/sources/serial_line.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tsr {
namespace {

constexpr double MIN_PERIOD_US = 10000, MAX_PERIOD_US = 40000;  // 100 and 25 Hz

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

SerialLine parse_serial_line(const char* text, size_t n) {
  std::string_view s(text, n);
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  SerialLine out;
  if (s.empty() || s == "-") {
    out.kind = SerialLine::NO_INPUT;
    return out;
  }
  double v = 0;
  // The fixed format takes no exponent, and parsing stops at the first character that does not
  // fit, which is where the unit begins.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || !std::isfinite(v) || !(v > 0)) return out;
  std::string_view unit(end, size_t(s.data() + s.size() - end));
  while (!unit.empty() && is_space(unit.front())) unit.remove_prefix(1);
  double period;
  if (unit.empty() || unit == "us" || unit == "\xC2\xB5s")
    period = v;
  else if (same_ignoring_case(unit, "hz"))
    period = 1e6 / v;
  else
    return out;
  // Checked after conversion, limits included: 49.9962Hz gives about 20001.5 and passes, 20Hz
  // gives 50000 and does not.
  if (period < MIN_PERIOD_US || period > MAX_PERIOD_US) return out;
  out.kind = SerialLine::READING;
  out.periodUs = period;
  return out;
}

}  // namespace tsr
