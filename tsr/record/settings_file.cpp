/*
 * Changes single words of a Settings record by name and saves the whole record as its raw memory
 * bytes. The WORDS table ties each name to its offset and signedness, and it serves the lookup,
 * the range check and the list of names in the error text. Assigning touches only memory; nothing
 * reaches the disk until settings_write.
 */
#include "tsr/record/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace tsr {
namespace {

// The file is the record's bytes as they lie in memory.
static_assert(std::endian::native == std::endian::little);

struct Word {
  const char* name;
  size_t offset;
  bool isSigned;
};
constexpr Word WORDS[] = {
    {"deviationUs", offsetof(Settings, deviationUs), false},
    {"upperThrPeriod", offsetof(Settings, upperThrPeriod), false},
    {"lowerThrPeriod", offsetof(Settings, lowerThrPeriod), false},
    {"rateOutCycles", offsetof(Settings, rateOutCycles), false},
    {"rateInCycles", offsetof(Settings, rateInCycles), false},
    {"calibrationUs", offsetof(Settings, calibrationUs), true},
    {"noiseCutUs", offsetof(Settings, noiseCutUs), false},
    {"linesPerSheet", offsetof(Settings, linesPerSheet), false},
    {"askNextSheet", offsetof(Settings, askNextSheet), false},
    {"tableRefreshSec", offsetof(Settings, tableRefreshSec), false},
    {"spare1", offsetof(Settings, spare1), false},
    {"spare2", offsetof(Settings, spare2), false},
    {"spare3", offsetof(Settings, spare3), false},
    {"spare4", offsetof(Settings, spare4), false},
    {"filterMaxPeriod", offsetof(Settings, filterMaxPeriod), false},
    {"filterMinPeriod", offsetof(Settings, filterMinPeriod), false},
    {"lanSupport", offsetof(Settings, lanSupport), false},
    {"netPollTicks", offsetof(Settings, netPollTicks), false},
};
// Holds the table to one row per two bytes of Settings, so a field added without its row stops the
// build.
static_assert(sizeof WORDS / sizeof WORDS[0] == sizeof(Settings) / 2);

const Word* word_named(const std::string& name) {
  for (const Word& w : WORDS)
    if (name == w.name) return &w;
  return nullptr;
}

// Decimal only, and the text must be used up to its end: "12x" and the empty string are refused.
// out is left untouched on failure.
bool parse_value(const std::string& text, bool isSigned, uint16_t& out) {
  const long lo = isSigned ? INT16_MIN : 0, hi = isSigned ? INT16_MAX : UINT16_MAX;
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  // errno catches numbers too long for a long, which strtol would otherwise return clamped to its
  // limits.
  if (errno || *end || v < lo || v > hi) return false;
  out = uint16_t(v);
  return true;
}

// Goes on after a short write with what is left, and repeats a write that a signal interrupted.
bool write_all(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w, n -= size_t(w);
  }
  return true;
}

}  // namespace

int settings_assign(Settings& s, const std::string& assignment, std::string* err) {
  size_t eq = assignment.find('=');
  const Word* w = word_named(assignment.substr(0, eq));
  // Without a "=", substr returns the whole text, which may well be a valid name, so a found word
  // alone is not enough.
  if (eq == std::string::npos || !w) {
    *err = "--param takes NAME=VALUE, NAME one of " + settings_word_names();
    return -1;
  }
  uint16_t v;
  if (!parse_value(assignment.substr(eq + 1), w->isSigned, v)) {
    *err = std::string("--param ") + w->name + " takes " + (w->isSigned ? "-32768 to 32767" : "0 to 65535");
    return -1;
  }
  // Signed values are stored as their two's complement bits, so calibrationUs=-5 puts FFFBh into
  // the record.
  std::memcpy(reinterpret_cast<char*>(&s) + w->offset, &v, sizeof v);
  return 0;
}

// Writes a temporary file beside the target and renames it over the old one, so a failed write
// leaves the old settings in place.
int settings_write(const std::string& path, const Settings& s, std::string* err) {
  const std::string temp = path + ".new" + std::to_string(getpid());
  // O_EXCL refuses a temporary name that already exists instead of overwriting it; the process
  // number keeps two running programs from sharing one.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  bool ok = write_all(fd, &s, sizeof s);
  // Kept at once, because close and unlink may change errno before the message is built.
  int e = errno;
  if (close(fd) != 0 && ok) ok = false, e = errno;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return 0;
  if (ok) e = errno;
  unlink(temp.c_str());
  *err = "cannot write " + path + ": " + std::strerror(e);
  return -1;
}

std::string settings_word_names() {
  std::string names;
  for (const Word& w : WORDS) names += std::string(names.empty() ? "" : ", ") + w.name;
  return names;
}

}  // namespace tsr
