// The recorder's lines on a terminal and in the journal, and when stderr is the journal.
#include <gtest/gtest.h>

#include <string>

#include "tsr/service/log.h"

namespace {

TEST(Log, LinesOnATerminalAndInTheJournal) {
  struct Case {
    tsr::LogPriority priority;
    const char* terminal;
    const char* journal;
  };
  const Case cases[] = {
      {tsr::LOG_PRIORITY_ERROR, "tirvatsr: no such folder\n", "<3>no such folder\n"},
      {tsr::LOG_PRIORITY_WARNING, "tirvatsr: no such folder\n", "<4>no such folder\n"},
      {tsr::LOG_PRIORITY_NOTICE, "tirvatsr: no such folder\n", "<5>no such folder\n"},
      {tsr::LOG_PRIORITY_INFO, "tirvatsr: no such folder\n", "<6>no such folder\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tsr::log_line(c.priority, false, "no such folder"), c.terminal);
    EXPECT_EQ(tsr::log_line(c.priority, true, "no such folder"), c.journal);
  }
}

TEST(Log, JournalStreamNamesStderrItself) {
  struct Case {
    const char* journalStream;
    bool journal;
  };
  // stderr here is the file 8:4711 (device, inode).
  const Case cases[] = {
      {"8:4711", true},   {"8:4712", false},  // a stream the service's stderr was, before it was redirected
      {"9:4711", false},  {"8:4711x", false}, {"8:", false}, {":4711", false}, {"8 4711", false},
      {" 8:4711", false}, {"-8:4711", false}, {"", false},   {nullptr, false},  // not under systemd
  };
  for (const Case& c : cases)
    EXPECT_EQ(tsr::log_is_journal_stream(c.journalStream, 8, 4711), c.journal)
        << (c.journalStream ? c.journalStream : "null");
}

}  // namespace
