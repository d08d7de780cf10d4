/*
 * Runs command lines through options_parse without starting a recorder. A table first settles
 * which combinations are accepted and which mode they select; a second test then reads the parsed
 * values back. Many refusals concern options that are valid alone but have no meaning together,
 * such as a sampling rate correction for a simulated source. The parser is called many times in
 * one process, so it must not carry its position over from one command line to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tsr/service/options.h"

namespace {

// The vector is taken by value, so putting the program name in front as argv[0] leaves the
// caller's table alone.
int parse(std::vector<const char*> args, tsr::Options& o, std::string* err) {
  args.insert(args.begin(), "tirvatsr");
  return tsr::options_parse(int(args.size()), args.data(), o, err);
}

TEST(TsrOptions, CommandLines) {
  struct Case {
    // The arguments come without the program name, which parse() adds.
    std::vector<const char*> args;
    int result;
    // Compared when the parse succeeds; in the refused rows RUN is a filler.
    tsr::Options::Mode mode;
  };
  // Order matters within a command line and between rows. "--help" and "--version" end the parse,
  // so the "--bogus" behind them is not reached, while "-xh" fails on the x before it gets to the
  // h. The "-hx" row leaves a group of short options half read, and the row after it shows that
  // this does not leak into the next parse. Numbers are tried on both sides of their limits: 20 ms
  // is accepted for "--flush-ms" and 5 ms is not, and the BX value 10000 is hexadecimal and one
  // more than 16 bits hold.
  const Case cases[] = {
      {{}, 0, tsr::Options::RUN},
      {{"--dir", "/x", "--source", "sim:5", "--detach", "--pidfile", "/x/p", "--flush-ms", "20"}, 0, tsr::Options::RUN},
      {{"--stop", "--dir", "/x"}, 0, tsr::Options::STOP},
      {{"--make-history", "3"}, 0, tsr::Options::MAKE_HISTORY},
      {{"--call", "13:4E20"}, 0, tsr::Options::CALL},
      {{"--help", "--bogus"}, 0, tsr::Options::HELP},
      {{"--dir"}, -1, tsr::Options::RUN},
      {{"--flush-ms", "5"}, -1, tsr::Options::RUN},
      {{"--make-history", "0"}, -1, tsr::Options::RUN},
      {{"--make-history", "x"}, -1, tsr::Options::RUN},
      {{"--make-history", "2", "--replace"}, 0, tsr::Options::MAKE_HISTORY},
      {{"--replace"}, -1, tsr::Options::RUN},  // only history replaces day files
      {{"--call", "100"}, -1, tsr::Options::RUN},
      {{"--call", "1C:10000"}, -1, tsr::Options::RUN},
      {{"--stop", "--make-history", "2"}, -1, tsr::Options::RUN},
      {{"--stop", "--detach"}, -1, tsr::Options::RUN},
      {{"--metrics", "0.0.0.0:9101", "--source", "sim:gb"}, 0, tsr::Options::RUN},
      {{"--metrics"}, -1, tsr::Options::RUN},
      {{"--metrics", "web:80"}, -1, tsr::Options::RUN},
      {{"--metrics", "9101", "--make-history", "2"}, -1, tsr::Options::RUN},
      {{"stray"}, -1, tsr::Options::RUN},
      {{"--stop", "--", "--dir", "/x"}, -1, tsr::Options::RUN},  // "--" is no option either
      {{"-hx"}, 0, tsr::Options::HELP},
      {{"--dir=/x", "--stop"}, 0, tsr::Options::STOP},  // the next parse starts afresh after -hx
      {{"-xh"}, -1, tsr::Options::RUN},
      {{"--detach=1"}, -1, tsr::Options::RUN},
      {{"--source", "audio:r.wav", "--nominal", "60", "--rate-ppm", "-35.5"}, 0, tsr::Options::RUN},
      {{"--source", "audio:r.wav", "--nominal", "55"}, -1, tsr::Options::RUN},
      {{"--source", "audio:r.wav", "--rate-ppm", "20000"}, -1, tsr::Options::RUN},
      {{"--source", "audio:r.wav", "--rate-ppm", "5x"}, -1, tsr::Options::RUN},
      {{"--rate-ppm", "5"}, -1, tsr::Options::RUN},  // the simulation has no clock
      {{"--source", "alsa:hw:1,0", "--reading", "fast"}, 0, tsr::Options::RUN},
      {{"--source", "audio:r.wav", "--reading", "clean"}, 0, tsr::Options::RUN},
      {{"--source", "alsa:hw:1,0", "--reading", "quick"}, -1, tsr::Options::RUN},
      {{"--reading", "fast"}, -1, tsr::Options::RUN},  // the simulation measures nothing
      {{"--source", "serial:/dev/ttyUSB0", "--reading", "fast"}, -1, tsr::Options::RUN},
      {{"--reading", "fast", "--source", "alsa:x", "--call", "02"}, -1, tsr::Options::RUN},
      {{"--source", "sim", "--nominal", "60"}, -1, tsr::Options::RUN},  // simulates 50 Hz only
      {{"--param", "noiseCutUs=2", "--write-ini", "f"}, 0, tsr::Options::WRITE_INI},
      {{"--write-ini"}, -1, tsr::Options::RUN},
      {{"--param", "noiseCutUs=2"}, -1, tsr::Options::RUN},  // nothing to write it to
      {{"--write-ini", "f", "--param", "noiseCut=2"}, -1, tsr::Options::RUN},
      {{"--write-ini", "f", "--param"}, -1, tsr::Options::RUN},
      {{"--write-ini", "f", "--call", "1C"}, -1, tsr::Options::RUN},
      {{"--publish", "mqtt://h/fleet", "--site", "north-1", "--spool-days", "3"}, 0, tsr::Options::RUN},
      {{"--publish", "mqtts://h/fleet", "--site", "n", "--mqtt-ca-file", "ca.pem"}, 0, tsr::Options::RUN},
      {{"--publish", "mqtts://h/fleet", "--site", "n"}, -1, tsr::Options::RUN},      // TLS needs its authority
      {{"--publish", "mqtt://h/fleet"}, -1, tsr::Options::RUN},                      // no site
      {{"--publish", "mqtt://u:pw@h/fleet", "--site", "n"}, -1, tsr::Options::RUN},  // secrets go in a file
      {{"--publish", "mqtt://h/a/+", "--site", "n"}, -1, tsr::Options::RUN},
      {{"--publish", "mqtt://h/fleet", "--site", "a/b"}, -1, tsr::Options::RUN},
      {{"--publish", "mqtt://h/fleet", "--site", "n", "--spool-days", "0"}, -1, tsr::Options::RUN},
      {{"--publish", "mqtt://h/fleet", "--site", "n", "--station", "a\tb"}, -1, tsr::Options::RUN},
      {{"--site", "n"}, -1, tsr::Options::RUN},  // nothing to publish to
      {{"--publish", "mqtt://h/fleet", "--site", "n", "--stop"}, -1, tsr::Options::RUN},
      {{"--version", "--bogus"}, 0, tsr::Options::VERSION},
      {{"--write-unit", "--dir", "/x"}, 0, tsr::Options::WRITE_UNIT},
      {{"--write-unit", "--stop"}, -1, tsr::Options::RUN},
      {{"--write-unit=f"}, -1, tsr::Options::RUN},
  };
  for (const Case& c : cases) {
    // A new object for each row, so no mode or value from an earlier row can make a later one
    // pass.
    tsr::Options o;
    std::string err;
    std::string line;
    // Joined again so that a failure message shows which command line it was.
    for (const char* a : c.args) line += std::string(a) + " ";
    // On a mismatch ASSERT ends the test, so later rows are not tried until this one passes.
    ASSERT_EQ(parse(c.args, o, &err), c.result) << line;
    if (c.result == 0)
      EXPECT_EQ(o.mode, c.mode) << line;
    else
      EXPECT_FALSE(err.empty()) << line;
  }
}

TEST(TsrOptions, ValuesAreTaken) {
  // The same object serves all the parses below, so each group of checks must follow directly
  // after the call that sets its values.
  tsr::Options o;
  std::string err;
  ASSERT_EQ(
      parse({"--dir", "/x", "--source", "replay:f:3", "--detach", "--pidfile", "/p", "--flush-ms", "250"}, o, &err), 0);
  EXPECT_EQ(o.dir, "/x");
  EXPECT_EQ(o.source, "replay:f:3");
  EXPECT_TRUE(o.detach);
  EXPECT_EQ(o.pidfile, "/p");
  EXPECT_EQ(o.flushMs, 250);
  ASSERT_EQ(parse({"--call", "13:4E20"}, o, &err), 0);
  // Both halves of "13:4E20" are read as hexadecimal without a prefix: function 0x13 with BX
  // 0x4E20, which is 20000.
  EXPECT_EQ(o.callFunction, 0x13);
  EXPECT_EQ(o.callBx, 0x4E20);
  ASSERT_EQ(parse({"--make-history", "3"}, o, &err), 0);
  EXPECT_EQ(o.historyDays, 3);
  // No command line so far has given "--nominal", so this is the default.
  EXPECT_EQ(o.nominalHz, 50);
  ASSERT_EQ(parse({"--source", "audio:r.wav", "--nominal", "60", "--rate-ppm", "-35.5"}, o, &err), 0);
  EXPECT_EQ(o.nominalHz, 60);
  // The leading minus does not turn the value into an option of its own. -35.5 is exact in binary,
  // so a plain comparison is enough.
  EXPECT_EQ(o.ratePpm, -35.5);
  EXPECT_EQ(o.sourceChoice.reading, tsr::METER_CLEAN);  // the default
  ASSERT_EQ(parse({"--source", "alsa:default", "--reading", "fast"}, o, &err), 0);
  EXPECT_EQ(o.sourceChoice.reading, tsr::METER_FAST);
  // Repeating a name in "--param" is not an error; the assignments are applied in order.
  ASSERT_EQ(
      parse({"--write-ini", "/x/TIRVA_.INI", "--param", "rateInCycles=250", "--param", "rateInCycles=5"}, o, &err), 0);
  EXPECT_EQ(o.iniFile, "/x/TIRVA_.INI");
  EXPECT_EQ(o.ini.rateInCycles, 5);  // the last one counts
  // No "--param" named this word, so assigning one word must leave the others at their starting
  // values.
  EXPECT_EQ(o.ini.linesPerSheet, 60);
}

}  // namespace
