/*
 * Takes a request target apart and checks the values in its query. web_parse_target splits the raw
 * text first and decodes each piece after, so an escaped separator stays part of its value;
 * web_day_query and web_readings_query then look parameters up by name and turn them into typed
 * values. Apart from web_parse_target, which clears its result at the start, the public parsers
 * write their result only on success.
 */
#include "web/web_request.h"

#include <cstdio>

#include "common/freq_record.h"

namespace web {
namespace {

constexpr int YEAR_MIN = 1980, YEAR_MAX = 2099;
constexpr int SECONDS_PER_DAY = 86400;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and pass for
// control bytes.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// %-decodes text; in a query '+' is a space. False on a bad escape or a control byte.
bool decode(std::string_view text, bool query, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      // "%2F" gives 2 * 16 + 15 = 47, a slash. An escaped plus sign stays a plus, as only a
      // literal one becomes a space.
      c = static_cast<unsigned char>(hi * 16 + lo);
      i += 2;
    } else if (query && c == '+') {
      c = ' ';
    }
    // Checked after decoding, so a control byte is refused whether it came raw or as an escape.
    if (is_control(c)) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

// Whether the decoded path has only plain segments.
bool plain_path(const std::string& p) {
  if (p.empty() || p[0] != '/' || p.find('\\') != std::string::npos) return false;
  size_t start = 1;
  // "/a/.." yields "a", then "..", and is refused. Empty segments, as in "//" or after a final
  // slash, are accepted.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string_view seg(p.data() + start, end - start);
    if (seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

// Exactly n decimal digits at text[at].
bool digits(std::string_view text, size_t at, size_t n, int& out) {
  // Nothing here guards out against overflow: callers keep n small, 5 at most.
  if (at + n > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD" at the start of text.
bool date_at(std::string_view text, CivilDate& d) {
  int y, m, day;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  if (!digits(text, 0, 4, y) || !digits(text, 5, 2, m) || !digits(text, 8, 2, day)) return false;
  if (y < YEAR_MIN || y > YEAR_MAX || !civil_date_valid(y, unsigned(m), unsigned(day))) return false;
  d = CivilDate{uint16_t(y), uint8_t(m), uint8_t(day)};
  return true;
}

}  // namespace

int web_parse_target(std::string_view raw, WebTarget& out) {
  out = WebTarget{};
  // The limit counts raw bytes, before any decoding.
  if (raw.size() > WEB_TARGET_MAX) return WEB_PARSE_TOO_LONG;
  size_t q = raw.find('?');
  std::string_view path = raw.substr(0, q);
  if (path.find('#') != std::string_view::npos) return WEB_PARSE_BAD;
  // The segments are judged on the decoded path, so "/%2e%2e/" is refused like "/../".
  if (!decode(path, false, out.path) || !plain_path(out.path)) return WEB_PARSE_BAD;
  if (q == std::string_view::npos) return WEB_PARSE_OK;
  std::string_view query = raw.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    // Empty parts, as in "a=1&&b=2", were skipped above and do not count towards the limit.
    if (out.query.size() == WEB_QUERY_PARAMS_MAX) return WEB_PARSE_TOO_LONG;
    // The first '=' splits: "a=b=c" is "a" with "b=c", and a bare "a" has an empty value.
    size_t eq = part.find('=');
    std::string key, value;
    if (!decode(part.substr(0, eq), true, key) ||
        !decode(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true, value))
      return WEB_PARSE_BAD;
    out.query.emplace_back(std::move(key), std::move(value));
  }
  return WEB_PARSE_OK;
}

// With duplicates the first one wins. The pointer leads into t and is good only while t lives
// unchanged.
const std::string* web_query_value(const WebTarget& t, std::string_view name) {
  for (const auto& [k, v] : t.query)
    if (k == name) return &v;
  return nullptr;
}

int web_parse_date(std::string_view text, CivilDate& out) {
  CivilDate d;
  if (text.size() != 10 || !date_at(text, d)) return WEB_PARSE_BAD;
  out = d;
  return WEB_PARSE_OK;
}

std::string web_day_file_name(const CivilDate& d) {
  char name[16];
  return day_file_name(name, d.year, d.month, d.day);
}

int web_parse_moment(std::string_view text, WebMoment& out) {
  WebMoment m;
  int h, mi, s;
  // The length is tested first, so the fixed positions after it exist. 24:00:00 is refused: the
  // end of a day is written as 00:00:00 of the next. 12:30:05 becomes 43200 + 1800 + 5 = 45005.
  if (text.size() != 19 || !date_at(text, m.date) || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      !digits(text, 11, 2, h) || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s) || h > 23 || mi > 59 || s > 59)
    return WEB_PARSE_BAD;
  m.seconds = h * 3600 + mi * 60 + s;
  out = m;
  return WEB_PARSE_OK;
}

int64_t web_moment_seconds(const WebMoment& m) { return civil_days(m.date).count() * SECONDS_PER_DAY + m.seconds; }

int web_parse_columns(std::string_view text, int& out) {
  // Five digits cannot overflow an int. Signs and spaces are refused, leading zeros are not.
  if (text.empty() || text.size() > 5) return WEB_PARSE_BAD;
  int v = 0;
  if (!digits(text, 0, text.size(), v) || v < WEB_COLUMNS_MIN || v > WEB_COLUMNS_MAX) return WEB_PARSE_BAD;
  out = v;
  return WEB_PARSE_OK;
}

int web_parse_format(std::string_view text, WebFormat& out) {
  if (text == "csv") {
    out = WEB_FORMAT_CSV;
  } else if (text == "json") {
    out = WEB_FORMAT_JSON;
  } else {
    return WEB_PARSE_BAD;
  }
  return WEB_PARSE_OK;
}

int web_day_query(const WebTarget& t, WebDayQuery& out, std::string* why) {
  WebDayQuery q;
  const std::string* date = web_query_value(t, "date");
  if (!date || web_parse_date(*date, q.date) != WEB_PARSE_OK) {
    *why = "date=YYYY-MM-DD, a day from 1980 to 2099";
    return WEB_PARSE_BAD;
  }
  const std::string* columns = web_query_value(t, "columns");
  // An absent parameter keeps the default, but "columns=" is present with an empty value and is
  // refused.
  if (columns && web_parse_columns(*columns, q.columns) != WEB_PARSE_OK) {
    *why = "columns=N, from " + std::to_string(WEB_COLUMNS_MIN) + " to " + std::to_string(WEB_COLUMNS_MAX);
    return WEB_PARSE_BAD;
  }
  out = q;
  return WEB_PARSE_OK;
}

int web_readings_query(const WebTarget& t, WebReadingsQuery& out, std::string* why) {
  WebReadingsQuery q;
  const std::string* from = web_query_value(t, "from");
  const std::string* to = web_query_value(t, "to");
  if (!from || !to || web_parse_moment(*from, q.from) != WEB_PARSE_OK || web_parse_moment(*to, q.to) != WEB_PARSE_OK) {
    *why = "from= and to=YYYY-MM-DDTHH:MM:SS, in standard time";
    return WEB_PARSE_BAD;
  }
  // Equal moments pass and give an answer without readings. Noon to noon of the next day is 86400
  // s and passes; one second more does not.
  int64_t span = web_moment_seconds(q.to) - web_moment_seconds(q.from);
  if (span < 0 || span > WEB_READINGS_SPAN_MAX_SEC) {
    *why = "to is not before from and at most a day after it";
    return WEB_PARSE_BAD;
  }
  const std::string* format = web_query_value(t, "format");
  if (format && web_parse_format(*format, q.format) != WEB_PARSE_OK) {
    *why = "format=csv or format=json";
    return WEB_PARSE_BAD;
  }
  out = q;
  return WEB_PARSE_OK;
}

}  // namespace web
