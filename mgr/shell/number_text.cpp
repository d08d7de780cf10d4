#include "mgr/shell/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

int format_fixed(char* out, int size, double v, int decimals, const char* suffix) {
  if (size <= 0) return 0;
  char num[400];
  auto r = std::to_chars(num, num + sizeof num, v, std::chars_format::fixed, decimals);
  int n = r.ec == std::errc() ? int(r.ptr - num) : 0;
  return std::snprintf(out, size_t(size), "%.*s%s", n, num, suffix);
}

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double parse_decimal(const char* text) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '-') return 0;  // one sign only: from_chars would take a second one
  double v = 0;
  auto r = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one the exponent's sign tells.
    const char* e = std::strpbrk(p, "eE");
    v = (e && e < r.ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    return 0;
  }
  return negative ? -v : v;
}

uint16_t parse_word(const char* text) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;  // wraps like the 16-bit word it ends in
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10u + uint32_t(*p - '0');
  if (negative) v = 0u - v;
  return uint16_t(v);
}

uint16_t truncate_word(double v) {
  double t = std::trunc(v);
  if (!std::isfinite(t)) return 0;
  double m = std::fmod(t, 65536.0);
  if (m < 0) m += 65536.0;
  return uint16_t(uint32_t(m));
}
