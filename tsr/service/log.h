// What the recorder tells its operator, on stderr, one line a message. On a terminal or
// in a file a line reads "tirvatsr: text". Under systemd, whose journal reads stderr, it
// starts with its priority instead ("<3>text"), so that journalctl -p picks and colours
// it; the journal names the program itself.
#pragma once

#include <sys/types.h>

#include <string>

namespace tsr {

// syslog's numbers, which the journal's prefixes carry.
enum LogPriority : int {
  LOG_PRIORITY_ERROR = 3,    // the recorder cannot do what it was asked to
  LOG_PRIORITY_WARNING = 4,  // it goes on, but something is amiss
  LOG_PRIORITY_NOTICE = 5,   // a step an operator wants to see: started, stopped, back
  LOG_PRIORITY_INFO = 6,
};

void log_error(const std::string& text);
void log_warning(const std::string& text);
void log_notice(const std::string& text);
void log_info(const std::string& text);
void log_write(LogPriority p, const std::string& text);

// The line as written, newline included.
std::string log_line(LogPriority p, bool journal, const std::string& text);
// True when journalStream (JOURNAL_STREAM, "DEVICE:INODE") names the file dev and ino:
// stderr is the journal's stream then, not merely inherited from a service.
bool log_is_journal_stream(const char* journalStream, dev_t dev, ino_t ino);

}  // namespace tsr
