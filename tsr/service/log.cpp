/*
 * Writes each message to stderr as one line. The level functions pass through log_write, which
 * checks where stderr leads at that moment, lets log_line put the matching prefix before the text
 * and sends the result out.
 */
#include "tsr/service/log.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tsr {
namespace {

constexpr const char* PROGRAM_PREFIX = "tirvatsr: ";

const char* journal_prefix(LogPriority p) {
  switch (p) {
    case LOG_PRIORITY_ERROR: return SD_ERR;
    case LOG_PRIORITY_WARNING: return SD_WARNING;
    case LOG_PRIORITY_NOTICE: return SD_NOTICE;
    case LOG_PRIORITY_INFO: break;
  }
  return SD_INFO;
}

// Looked at for every message: --detach hands stderr to /dev/null on the way.
bool stderr_is_journal() {
  struct stat st {};
  // The variable alone proves nothing, as child processes inherit it even when their stderr was
  // redirected; the device and inode of the open stderr must match it.
  return fstat(STDERR_FILENO, &st) == 0 && log_is_journal_stream(std::getenv("JOURNAL_STREAM"), st.st_dev, st.st_ino);
}

}  // namespace

std::string log_line(LogPriority p, bool journal, const std::string& text) {
  return (journal ? journal_prefix(p) : PROGRAM_PREFIX) + text + "\n";
}

bool log_is_journal_stream(const char* journalStream, dev_t dev, ino_t ino) {
  if (!journalStream) return false;
  const char* end = journalStream + std::strlen(journalStream);
  unsigned long long d = 0, i = 0;
  // The whole string must be two decimal numbers joined by a colon: "8:1234" parses, while "8",
  // "8:" and "8:1234x" give false.
  auto [colon, bad] = std::from_chars(journalStream, end, d);
  if (bad != std::errc{} || colon == end || *colon != ':') return false;
  auto [last, badIno] = std::from_chars(colon + 1, end, i);
  if (badIno != std::errc{} || last != end) return false;
  return d == static_cast<unsigned long long>(dev) && i == static_cast<unsigned long long>(ino);
}

void log_write(LogPriority p, const std::string& text) {
  std::string line = log_line(p, stderr_is_journal(), text);
  // One write a line, so that lines of other writers never cut into it.
  std::fflush(stderr);
  // This goes past stdio's buffer; the flush before it keeps earlier stdio output ahead of this
  // line.
  ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  (void)n;
}

void log_error(const std::string& text) { log_write(LOG_PRIORITY_ERROR, text); }
void log_warning(const std::string& text) { log_write(LOG_PRIORITY_WARNING, text); }
void log_notice(const std::string& text) { log_write(LOG_PRIORITY_NOTICE, text); }
void log_info(const std::string& text) { log_write(LOG_PRIORITY_INFO, text); }

}  // namespace tsr
