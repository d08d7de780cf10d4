// The command line, the title file's text and the program's paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/command_line.h"
#include "graph_fixture.h"
#include "pc/cp866.h"

using graph_test::at;
using namespace cp866::literals;

namespace {

// One command line without the program name. start and end are compared only for rows that should
// parse, so refused rows leave them empty.
struct ArgsCase {
  const char* name;
  std::vector<const char*> args;
  bool ok;
  DateTime start, end;
};

TEST(CommandLine, ParsesTheSixArgumentsAndRefusesTheRest) {
  // A day past the end of its month rolls over, 31/04/2024 giving 1 May, but month 13 and hour 25
  // are refused. 24:00:00 is the latest time accepted; one second more is an error.
  const ArgsCase cases[] = {
      {"as the service program passes it",
       {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20"},
       true,
       at(25, 10, 1997),
       at(25, 10, 1997, 24)},
      {"a range over midnight",
       {"24/10/1997", "12:00:00", "25/10/1997", "06:30:00", "50.00", "49.20"},
       true,
       at(24, 10, 1997, 12),
       at(25, 10, 1997, 6, 30)},
      {"day 31 of a 30-day month rolls over",
       {"31/04/2024", "00:00:00", "02/05/2024", "00:00:00", "50", "49"},
       true,
       at(1, 5, 2024),
       at(2, 5, 2024)},
      {"a start at 24:00:00 is the next midnight",
       {"31/12/2023", "24:00:00", "01/01/2024", "10:00:00", "50", "49"},
       true,
       at(1, 1, 2024),
       at(1, 1, 2024, 10)},
      {"with --png",
       {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20", "--png", "a.png"},
       true,
       at(25, 10, 1997),
       at(25, 10, 1997, 24)},
      {"missing the last", {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00"}, false, {}, {}},
      {"none", {}, false, {}, {}},
      {"month 13", {"25/13/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20"}, false, {}, {}},
      {"hour 25", {"25/10/1997", "25:00:00", "25/10/1997", "24:00:00", "50.00", "49.20"}, false, {}, {}},
      {"24:00:01", {"25/10/1997", "00:00:00", "25/10/1997", "24:00:01", "50.00", "49.20"}, false, {}, {}},
      {"not a number", {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "nan", "49.20"}, false, {}, {}},
      {"letters", {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "fifty", "49.20"}, false, {}, {}},
      {"trailing junk", {"25/10/1997x", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20"}, false, {}, {}},
      {"dots instead of slashes", {"25.10.1997", "00:00:00", "25/10/1997", "24:00:00", "50", "49"}, false, {}, {}},
      {"unknown option", {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50", "49", "--pdf", "a"}, false, {}, {}},
      {"--png without a file",
       {"25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50", "49", "--png", ""},
       false,
       {},
       {}},
  };
  for (const ArgsCase& c : cases) {
    // The parser expects the program name in front, as main receives it. No null pointer closes
    // this list, so the count passed with it marks the end.
    std::vector<const char*> argv = {"tirvaplt"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    GraphRun run;
    int rc = parse_arguments(int(argv.size()), argv.data(), &run);
    EXPECT_EQ(rc == 0, c.ok) << c.name;
    // Skips the dates also when a bad line was accepted by mistake: the check above has already
    // reported it, and the row has no dates to compare.
    if (rc != 0 || !c.ok) continue;
    EXPECT_EQ(run.start, c.start) << c.name;
    EXPECT_EQ(run.end, c.end) << c.name;
  }
  const char* argv[] = {"tirvaplt", "25/10/1997", "00:00:00", "25/10/1997", "24:00:00", "50.00", "49.20"};
  GraphRun run;
  ASSERT_EQ(parse_arguments(7, argv, &run), 0);
  // The fifth argument is the upper limit and the sixth the lower. The comparison allows for float
  // rounding, as 49.2 has no exact binary form.
  EXPECT_FLOAT_EQ(run.upperLimitHz, 50.0f);
  EXPECT_FLOAT_EQ(run.lowerLimitHz, 49.2f);
  EXPECT_EQ(run.pngPath, nullptr);
}

TEST(CommandLine, TitleIsTheFirstFortyBytesOfTheFirstLine) {
  struct TitleCase {
    std::string bytes;
    std::string title;
  };
  // Carriage returns are dropped before the forty bytes are counted, so 39 letters, two returns
  // and a z still keep the z. The limit applies after conversion to code page 866, where a
  // Cyrillic letter takes one byte instead of two. "Ёлки" in code page 866 is F0 AB AA A8, which
  // is also one well-formed UTF-8 sequence, and must still come out unchanged.
  const TitleCase cases[] = {
      {"Substation 7", "Substation 7"},
      {"Line one\r\nLine two", "Line one"},
      {"A\rB\rC", "ABC"},
      {"Before\x1A"
       "after",
       "Before"},
      {std::string(60, 'x'), std::string(40, 'x')},
      {std::string(39, 'y') + "\r\rz", std::string(39, 'y') + "z"},
      {"", ""},
      // Saved by a UTF-8 editor, with or without a byte-order mark: code page 866 all the same.
      {"Подстанция Северная\r\n", "Подстанция Северная"_cp},
      {"\xEF\xBB\xBFПС №7", "ПС №7"_cp},
      {"Ёлки"_cp, "Ёлки"_cp},
      {"рад"_cp, "рад"_cp},  // E0 A0 A4 would be valid UTF-8, but of no letter code page 866 has
      {std::string(20, 'x') + "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", std::string(20, 'x') + "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"_cp},
  };
  for (const TitleCase& c : cases) {
    // One byte more than the longest title, for the closing zero that the std::string below reads
    // up to.
    char title[TITLE_MAX + 1];
    // The length is passed along because the text is raw file content, which may be empty or hold
    // control bytes.
    title_from_bytes(c.bytes.data(), int(c.bytes.size()), title);
    EXPECT_EQ(std::string(title), c.title);
  }
}

TEST(CommandLine, PathsBesideTheProgram) {
  // The graph state is global and shared with the other tests in the program, so it is cleared
  // before the paths are set.
  graph_reset();
  ProgramPaths p;
  // Everything after the last backslash, here the program's own name, gives way to the file names.
  // The call fills p and also writes the report and help paths straight into g_graph, which is why
  // both are checked.
  setup_program_paths("C:\\TIRVA\\TIRVAPLT", &p);
  EXPECT_STREQ(p.titlePath, "C:\\TIRVA\\name.txt");
  EXPECT_STREQ(p.dataDir, "C:\\TIRVA\\D\\");
  EXPECT_STREQ(g_graph.view.report_path, "C:\\TIRVA\\D\\protime.txt");
  EXPECT_STREQ(g_graph.helpBesideProgram, "C:\\TIRVA\\HELP.TXT");
  // The run drops the final backslash of the data directory.
  GraphRun run;
  run.dataDir = p.dataDir;
  // p.dataDir ends in a backslash so that file names can be appended to it, while the view keeps
  // the directory without one; code that joins paths must know which of the two it holds.
  graph_setup_view(run);
  EXPECT_STREQ(g_graph.view.data_dir, "C:\\TIRVA\\D");
}

}  // namespace
