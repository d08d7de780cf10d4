/*
 * Turns the five argument words into a DrawRequest. The words are collected first, then checked in
 * command-line order, where the end precedes the start and the high limit the low one. Values are
 * stored as they pass, so after -1 the request may be partly filled.
 */
#include "drawing/command_line.h"

#include <cstring>
#include <string_view>

#include "common/freq_record.h"
#include "common/time/calendar.h"
#include "pc/cp866.h"

const char* const DRAW_USAGE_TEXT = "Вызов: tirvadrw дд.мм.гггг тики_конца тики_начала Fверх_мГц Fниж_мГц\n"_cp;

namespace {

constexpr uint32_t MAX_MHZ = 1000000000;  // a period of one microsecond
constexpr unsigned FIRST_YEAR = 1980;     // DOS's first

// Exactly `width` decimal digits.
bool digits(std::string_view s, size_t width, unsigned* out) {
  if (s.size() != width) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  *out = v;
  return true;
}

// An unsigned decimal number up to max, digits only.
bool number(const char* text, uint32_t max, uint32_t* out) {
  if (!*text) return false;
  uint64_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + uint64_t(*p - '0');
    // Tested after each digit, so v stays at or below max * 10 + 9 and a long string of digits
    // cannot overflow 64 bits.
    if (v > max) return false;
  }
  *out = uint32_t(v);
  return true;
}

bool parse_date(std::string_view s, DrawRequest* r) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  unsigned d, m, y;
  // The length test comes first: it makes the indexing and the substr calls below valid.
  if (s.size() != 10 || s[2] != '.' || s[5] != '.') return false;
  if (!digits(s.substr(0, 2), 2, &d) || !digits(s.substr(3, 2), 2, &m) || !digits(s.substr(6, 4), 4, &y)) return false;
  if (y < FIRST_YEAR || !civil_date_valid(int(y), m, d)) return false;
  r->year = uint16_t(y);
  r->month = uint8_t(m);
  r->day = uint8_t(d);
  return true;
}

}  // namespace

int parse_draw_arguments(int argc, const char* const* argv, DrawRequest* r) {
  const char* words[5];
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    // Only the second argument may be empty; an empty word elsewhere takes a place and fails its
    // own parser.
    if (i == 2 && !argv[i][0]) continue;  // the date's trailing blank split off as a word
    // Stops before a sixth word would be stored past the array.
    if (n == 5) return -1;
    words[n++] = argv[i];
  }
  if (n != 5) return -1;
  if (!parse_date(words[0], r)) return -1;
  if (!number(words[1], LAST_TICK_OF_DAY, &r->endTicks) || !number(words[2], LAST_TICK_OF_DAY, &r->startTicks))
    return -1;
  if (!number(words[3], MAX_MHZ, &r->highMhz) || !number(words[4], MAX_MHZ, &r->lowMhz)) return -1;
  return 0;
}
