// Requests to the page's server as bytes from outside: the target (path and query) taken
// apart and decoded strictly, and the values of the API checked. Nothing of a request
// reaches the file system but a date that passed web_parse_date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/time/calendar.h"

namespace web {

constexpr size_t WEB_TARGET_MAX = 2048;
constexpr size_t WEB_QUERY_PARAMS_MAX = 16;
constexpr int WEB_COLUMNS_MIN = 1;
constexpr int WEB_COLUMNS_MAX = 8000;  // wider than any screen
constexpr int WEB_COLUMNS_DEFAULT = 1200;
constexpr int64_t WEB_READINGS_SPAN_MAX_SEC = 86400;  // /api/readings: up to one day

enum WebParse : int {
  WEB_PARSE_OK = 0,
  WEB_PARSE_BAD = -1,      // not a well-formed target or value
  WEB_PARSE_TOO_LONG = -2  // beyond the limits above
};

struct WebTarget {
  std::string path;  // decoded, starts with '/'
  std::vector<std::pair<std::string, std::string>> query;
};

// An origin-form target "/path?query" as it came on the request line. Refused: anything
// not starting with '/', a control byte or NUL (also as %00), a bad %-escape, "." or ".."
// segments, a backslash, more than WEB_QUERY_PARAMS_MAX parameters.
int web_parse_target(std::string_view raw, WebTarget& out);
// The value of a query parameter, nullptr when the target has none of that name.
const std::string* web_query_value(const WebTarget& t, std::string_view name);

// "YYYY-MM-DD", a day that exists, of the day files' years (1980 to 2099, as DOS dates go).
int web_parse_date(std::string_view text, CivilDate& out);
// "yyyymmdd.frq", the day file's name.
std::string web_day_file_name(const CivilDate& d);

// A moment in local standard time, to the second: "YYYY-MM-DDTHH:MM:SS".
struct WebMoment {
  CivilDate date;
  int seconds = 0;  // of the day, 0 to 86399
};
int web_parse_moment(std::string_view text, WebMoment& out);
// Seconds since 1970 of a moment in standard time taken as if it were UTC.
int64_t web_moment_seconds(const WebMoment& m);

// "N" for a count of columns in [WEB_COLUMNS_MIN, WEB_COLUMNS_MAX].
int web_parse_columns(std::string_view text, int& out);

enum WebFormat : int { WEB_FORMAT_CSV, WEB_FORMAT_JSON };
int web_parse_format(std::string_view text, WebFormat& out);

// The query of /api/day: date (required) and columns (WEB_COLUMNS_DEFAULT when absent).
struct WebDayQuery {
  CivilDate date;
  int columns = WEB_COLUMNS_DEFAULT;
};
// The query of /api/readings: from <= to, at most a day apart; format csv by default.
struct WebReadingsQuery {
  WebMoment from, to;
  WebFormat format = WEB_FORMAT_CSV;
};
// WEB_PARSE_OK, or an error with a short English reason for the 400 answer in *why.
int web_day_query(const WebTarget& t, WebDayQuery& out, std::string* why);
int web_readings_query(const WebTarget& t, WebReadingsQuery& out, std::string* why);

}  // namespace web
