// Request targets and API values from outside, taken apart and checked from their bytes.
#include "web/web_request.h"

#include <gtest/gtest.h>

namespace {

using namespace web;

// Tables of inputs with the verdict expected for them, from raw request target up to complete
// queries. web_parse_target splits and decodes a target into a path and named values;
// web_day_query and web_readings_query then build typed queries from those values, while the date
// and moment parsers are also tested alone. The good values sit next to bad ones just past the
// limit, so a moved boundary shows.
TEST(WebTarget, TakesApartGoodTargetsAndRefusesTheRest) {
  struct Case {
    // A std::string because one target contains a zero byte: the count of 9 covers the eight
    // characters of /metrics and the zero after them.
    std::string raw;
    int result;
    const char* path;
  };
  const Case cases[] = {
      {"/", WEB_PARSE_OK, "/"},
      {"/metrics", WEB_PARSE_OK, "/metrics"},
      {"/api/day?date=2024-01-31&columns=600", WEB_PARSE_OK, "/api/day"},
      {"/a%20b", WEB_PARSE_OK, "/a b"},
      {"/metrics%00", WEB_PARSE_BAD, ""},
      {"/metrics%00.txt", WEB_PARSE_BAD, ""},
      {std::string("/metrics\0", 9), WEB_PARSE_BAD, ""},
      {"/x?a=%00", WEB_PARSE_BAD, ""},
      {"/x%0a", WEB_PARSE_BAD, ""},
      {"/x%2", WEB_PARSE_BAD, ""},
      {"/x%zz", WEB_PARSE_BAD, ""},
      {"/../etc/passwd", WEB_PARSE_BAD, ""},
      {"/api/%2e%2e/x", WEB_PARSE_BAD, ""},
      {"/api/./x", WEB_PARSE_BAD, ""},
      {"/a\\b", WEB_PARSE_BAD, ""},
      {"metrics", WEB_PARSE_BAD, ""},
      {"http://host/metrics", WEB_PARSE_BAD, ""},
      {"", WEB_PARSE_BAD, ""},
      {"/" + std::string(WEB_TARGET_MAX, 'a'), WEB_PARSE_TOO_LONG, ""},
  };
  for (const Case& c : cases) {
    WebTarget t;
    EXPECT_EQ(web_parse_target(c.raw, t), c.result) << c.raw;
    // A refused target has no path to compare; the empty strings in the table are fillers.
    if (c.result == WEB_PARSE_OK) { EXPECT_EQ(t.path, c.path) << c.raw; }
  }
}

TEST(WebTarget, QueryValuesAreDecodedAndBounded) {
  WebTarget t;
  // Covers %3A as a colon, an empty parameter between two ampersands, plus as a space, and a name
  // without an equals sign.
  ASSERT_EQ(web_parse_target("/api/readings?from=2024-01-31T12%3A00%3A00&&to=a+b&flag", t), WEB_PARSE_OK);
  ASSERT_NE(web_query_value(t, "from"), nullptr);
  EXPECT_EQ(*web_query_value(t, "from"), "2024-01-31T12:00:00");
  EXPECT_EQ(*web_query_value(t, "to"), "a b");
  EXPECT_EQ(*web_query_value(t, "flag"), "");
  // An absent name gives a null pointer, unlike the bare flag above, which is present with an
  // empty value.
  EXPECT_EQ(web_query_value(t, "format"), nullptr);
  std::string many = "/x?";
  // The <= makes one parameter more than the limit allows.
  for (size_t i = 0; i <= WEB_QUERY_PARAMS_MAX; ++i) many += "k=v&";
  EXPECT_EQ(web_parse_target(many, t), WEB_PARSE_TOO_LONG);
}

TEST(WebDate, OnlyDaysThatExistInTheRange) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Both ends of the range, 1980-01-01 and 2099-12-31, belong to it. 2000 is a leap year because
  // 400 divides it; 2023 is not one.
  const Case cases[] = {
      {"2024-01-31", true},  {"2024-02-29", true},   {"2000-02-29", true},
      {"1980-01-01", true},  {"2099-12-31", true},   {"2023-02-29", false},
      {"1900-02-29", false}, {"2024-04-31", false},  {"2024-13-01", false},
      {"2024-00-10", false}, {"1979-12-31", false},  {"2100-01-01", false},
      {"2024-1-31", false},  {"2024-01-31x", false}, {"20240131", false},
      {"../../etc", false},  {"2024-01-3/", false},  {"", false},
  };
  for (const Case& c : cases) {
    CivilDate d;
    EXPECT_EQ(web_parse_date(c.text, d) == WEB_PARSE_OK, c.ok) << c.text;
  }
  CivilDate d;
  ASSERT_EQ(web_parse_date("1997-10-25", d), WEB_PARSE_OK);
  EXPECT_EQ(web_day_file_name(d), "19971025.frq");
}

TEST(WebMoment, SecondsOfStandardTime) {
  WebMoment m;
  ASSERT_EQ(web_parse_moment("2024-01-31T23:59:59", m), WEB_PARSE_OK);
  // 23 * 3600 + 59 * 60 + 59 = 86399, counted from the day's own midnight; web_moment_seconds adds
  // the whole days.
  EXPECT_EQ(m.seconds, 86399);
  EXPECT_EQ(web_moment_seconds(m), civil_days(CivilDate{2024, 1, 31}).count() * 86400 + 86399);
  // 24:00:00 is refused, so the end of a day has to be written as 00:00:00 of the next. A zone
  // letter is refused too.
  for (const char* bad : {"2024-01-31T24:00:00", "2024-01-31T12:60:00", "2024-01-31 12:00:00", "2024-01-31T12:00",
                          "2024-01-31T12:00:00Z", "2024-02-30T00:00:00"})
    EXPECT_NE(web_parse_moment(bad, m), WEB_PARSE_OK) << bad;
}

TEST(WebQuery, DayAndReadingsQueriesAreChecked) {
  struct Case {
    const char* target;
    bool day, readings;
  };
  // A span may be empty or exactly 24 hours, but not one second longer or reversed. Columns run
  // from 1 to 8000.
  const Case cases[] = {
      {"/api/day?date=2024-01-31", true, false},
      {"/api/day?date=2024-01-31&columns=1", true, false},
      {"/api/day?date=2024-01-31&columns=0", false, false},
      {"/api/day?date=2024-01-31&columns=8001", false, false},
      {"/api/day?date=2024-01-31&columns=-5", false, false},
      {"/api/day?columns=600", false, false},
      {"/api/readings?from=2024-01-31T00:00:00&to=2024-02-01T00:00:00", false, true},
      {"/api/readings?from=2024-01-31T00:00:00&to=2024-02-01T00:00:01", false, false},
      {"/api/readings?from=2024-01-31T12:00:00&to=2024-01-31T11:59:59", false, false},
      {"/api/readings?from=2024-01-31T12:00:00&to=2024-01-31T12:00:00&format=json", false, true},
      {"/api/readings?from=2024-01-31T12:00:00&to=2024-01-31T13:00:00&format=xml", false, false},
      {"/api/readings?from=2024-01-31T12:00:00", false, false},
  };
  for (const Case& c : cases) {
    WebTarget t;
    // The targets themselves must parse, so a refusal below can come only from the query checks.
    ASSERT_EQ(web_parse_target(c.target, t), WEB_PARSE_OK) << c.target;
    WebDayQuery dq;
    WebReadingsQuery rq;
    std::string why;
    // Both checks run on every target, so a day target must also fail as a readings query, and the
    // other way round.
    EXPECT_EQ(web_day_query(t, dq, &why) == WEB_PARSE_OK, c.day) << c.target;
    EXPECT_EQ(web_readings_query(t, rq, &why) == WEB_PARSE_OK, c.readings) << c.target;
  }
  WebTarget t;
  web_parse_target("/api/day?date=2024-01-31", t);
  WebDayQuery dq;
  std::string why;
  ASSERT_EQ(web_day_query(t, dq, &why), WEB_PARSE_OK);
  EXPECT_EQ(dq.columns, WEB_COLUMNS_DEFAULT);
}

}  // namespace
