/*
 * Feeds command lines to hub_options_parse and checks the return code, the error text and the
 * resulting options. A helper builds the argv array that the parser expects. A table then pairs
 * each command line with a fragment of its error, or with an empty text if it must be accepted,
 * and two accepted lines are finally checked field by field.
 */
#include "hub/hub_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace hub;

// The program name is inserted before any pointer is taken, because growing the vector may move
// its strings. The pointers refer to this function's own copy of the arguments and end with it.
// The closing null is not counted in argc.
int parse(std::vector<std::string> args, HubOptions& o, std::string& err) {
  args.insert(args.begin(), "tirvahub");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return hub_options_parse(int(args.size()), argv.data(), o, err);
}

TEST(HubOptions, CommandLinesAndWhatIsWrongWithThem) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" accepted
  } cases[] = {
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x"}, ""},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--http", "127.0.0.1:8080"}, ""},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--http", "[::1]:8080"}, ""},
      {{"--mqtt", "mqtt://h/p"}, "--mqtt and --db are needed"},
      {{"--mqtt", "h/p", "--db", "dbname=x"}, "--mqtt takes"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x password=s"}, "pgpass"},
      {{"--mqtt", "mqtt://h/p", "--db", "postgresql://u:s@h/x"}, "pgpass"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname='x"}, "--db:"},
      {{"--mqtt", "mqtts://h/p", "--db", "dbname=x"}, "--ca-file"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--http", "localhost:8080"}, "--http takes"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--http", "h:0"}, "--http takes"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--group", "a/b"}, "--group takes"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "extra"}, "unexpected argument extra"},
      {{"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--bogus"}, "unknown"},
  };
  for (const Case& c : cases) {
    HubOptions o;
    std::string err;
    int rc = parse(c.args, o, err);
    if (*c.error == 0) {
      EXPECT_EQ(rc, 0) << err;
    } else {
      EXPECT_EQ(rc, -1) << c.error;
      // Only a fragment has to occur, so the rest of the message may be reworded without breaking
      // the case.
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
  }
  HubOptions o;
  std::string err;
  ASSERT_EQ(parse({"--mqtt", "mqtt://h:1884/a/b", "--db", "dbname=x", "--http", "[::1]:8080", "--id", "c1"}, o, err),
            0);
  EXPECT_EQ(o.mqtt.port, 1884);
  EXPECT_EQ(o.mqtt.prefix, "a/b");
  ASSERT_TRUE(o.http);
  EXPECT_EQ(o.http->text, "[::1]:8080");
  EXPECT_EQ(o.clientId, "c1");
  // The same options object is parsed into again, so the new address must replace "[::1]:8080". A
  // bare port is completed with 127.0.0.1.
  ASSERT_EQ(parse({"--mqtt", "mqtt://h/p", "--db", "dbname=x", "--http", "8088"}, o, err), 0);
  EXPECT_EQ(o.http->text, "127.0.0.1:8088");
}

}  // namespace
