/*
 * Formats a message into one line of at most 1023 characters and writes it to stderr.
 */
#include "hub/hub_log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace hub {
namespace {

// The variable is inherited even when stderr is redirected, so its device and inode must match
// descriptor 2. Worked out once, at the first message.
bool to_journal() {
  static const bool yes = [] {
    const char* js = std::getenv("JOURNAL_STREAM");
    struct stat st;
    if (!js || fstat(2, &st) != 0) return false;
    unsigned long dev = 0, ino = 0;
    return std::sscanf(js, "%lu:%lu", &dev, &ino) == 2 && dev == st.st_dev && ino == st.st_ino;
  }();
  return yes;
}

}  // namespace

void hub_log(int priority, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // One line a message: libpq's come in several.
  for (char* c = text; *c; ++c)
    if (*c == '\n' || *c == '\t') *c = ' ';
  if (to_journal())
    std::fprintf(stderr, "<%d>%s\n", priority, text);
  else
    std::fprintf(stderr, "tirvahub: %s\n", text);
}

}  // namespace hub
