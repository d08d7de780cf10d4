// tirvadrw's five words as the log viewer composes them, and everything else refused.
#include "drawing/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One command line without its program name, and the request it must give. For refused lines want
// stays empty and is not compared.
struct ArgsCase {
  const char* name;
  std::vector<const char*> args;
  bool ok;
  DrawRequest want;
};

// The members run start before end, but the command line gives the end ticks first, so 1572998 and
// 0 change places between the two. Mhz means millihertz here: the band is 46.996 to 50.000 Hz.
constexpr DrawRequest DEFAULT_DAY{1997, 10, 25, 0, 1572998, 50000, 46996};

// An empty word is let through only straight after the date, where a trailing blank may have split
// off; anywhere else it counts as a word and the line is refused. Numbers are plain digits without
// sign or point. Ticks must stay below 1573040, a start equal to the end is accepted, and dates
// must exist in the calendar. The value 4294967296 is 2 to the 32nd and would become a valid 0 if
// it were cut to 32 bits before the range check.
TEST(DrawCommandLine, TakesTheViewersWordsAndRefusesTheRest) {
  const ArgsCase cases[] = {
      {"as composed", {"25.10.1997", "1572998", "0", "50000", "46996"}, true, DEFAULT_DAY},
      {"the date with its blank", {"25.10.1997 ", "1572998", "0", "50000", "46996"}, true, DEFAULT_DAY},
      {"the blank as a word of its own", {"25.10.1997", "", "1572998", "0", "50000", "46996"}, true, DEFAULT_DAY},
      {"an hour's span",
       {"29.02.2024", "671801", "655416", "50200", "49800"},
       true,
       {2024, 2, 29, 655416, 671801, 50200, 49800}},
      {"the last tick of a day",
       {"31.12.1999", "1573039", "1573039", "99999", "0"},
       true,
       {1999, 12, 31, 1573039, 1573039, 99999, 0}},
      {"none", {}, false, {}},
      {"four words", {"25.10.1997", "1572998", "0", "50000"}, false, {}},
      {"six words", {"25.10.1997", "1572998", "0", "50000", "46996", "1"}, false, {}},
      {"an empty word elsewhere", {"25.10.1997", "1572998", "", "0", "50000", "46996"}, false, {}},
      {"slashes", {"25/10/1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"a two-digit year", {"25.10.97", "1572998", "0", "50000", "46996"}, false, {}},
      {"a one-digit day", {"5.10.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"day 32", {"32.10.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"29 February of a common year", {"29.02.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"31 April", {"31.04.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"month 13", {"25.13.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"day 0", {"00.10.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"before DOS dates", {"25.10.1979", "1572998", "0", "50000", "46996"}, false, {}},
      {"junk after the date", {"25.10.1997x", "1572998", "0", "50000", "46996"}, false, {}},
      {"a blank before the date", {" 25.10.1997", "1572998", "0", "50000", "46996"}, false, {}},
      {"end ticks past the day", {"25.10.1997", "1573040", "0", "50000", "46996"}, false, {}},
      {"start ticks past the day", {"25.10.1997", "1572998", "1573040", "50000", "46996"}, false, {}},
      {"negative ticks", {"25.10.1997", "1572998", "-1", "50000", "46996"}, false, {}},
      {"ticks with a sign", {"25.10.1997", "+1572998", "0", "50000", "46996"}, false, {}},
      {"ticks with letters", {"25.10.1997", "15729x8", "0", "50000", "46996"}, false, {}},
      {"ticks past 32 bits", {"25.10.1997", "4294967296", "0", "50000", "46996"}, false, {}},
      {"hertz instead of millihertz", {"25.10.1997", "1572998", "0", "50.000", "46996"}, false, {}},
      {"a lowest frequency with letters", {"25.10.1997", "1572998", "0", "50000", "4699six"}, false, {}},
      {"an empty lowest frequency", {"25.10.1997", "1572998", "0", "50000", ""}, false, {}},
      {"a frequency past a megahertz", {"25.10.1997", "1572998", "0", "1000000001", "46996"}, false, {}},
  };
  for (const ArgsCase& c : cases) {
    // The program name fills argv[0], so the words proper start at index 1.
    std::vector<const char*> argv = {"tirvadrw"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    DrawRequest r;
    // Unlike the argv of main, this array has no closing null pointer, so the parser must go by
    // the count alone.
    int rc = parse_draw_arguments(int(argv.size()), argv.data(), &r);
    EXPECT_EQ(rc == 0, c.ok) << c.name;
    // A line accepted against expectation has already failed above; comparing it with the empty
    // want would only add noise.
    if (rc != 0 || !c.ok) continue;
    EXPECT_EQ(r.year, c.want.year) << c.name;
    EXPECT_EQ(r.month, c.want.month) << c.name;
    EXPECT_EQ(r.day, c.want.day) << c.name;
    EXPECT_EQ(r.startTicks, c.want.startTicks) << c.name;
    EXPECT_EQ(r.endTicks, c.want.endTicks) << c.name;
    // Swapping the two frequencies or the two tick counts would still parse, so each member is
    // compared by itself.
    EXPECT_EQ(r.highMhz, c.want.highMhz) << c.name;
    EXPECT_EQ(r.lowMhz, c.want.lowMhz) << c.name;
  }
}

}  // namespace
