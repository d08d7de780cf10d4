/*
 * Cuts the first line of a small text file down to a terminated title, reading it with a single
 * DOS call.
 */
#include "common/title_file.h"

#include <cstdint>

#include "pc/dos.h"

namespace {
constexpr uint8_t CTRL_Z = 0x1A;
}

void title_from_bytes(const char* bytes, int n, char title[TITLE_MAX + 1]) {
  int len = 0;
  for (int i = 0; i < n && len < TITLE_MAX; ++i) {
    auto c = uint8_t(bytes[i]);
    if (c == CTRL_Z || c == '\n') break;
    if (c != '\r') title[len++] = char(c);
  }
  title[len] = '\0';
}

void read_title(const char* path, char title[TITLE_MAX + 1]) {
  // Set before the open, so a failed open or read leaves an empty title.
  title[0] = '\0';
  int h = dos::dos_open(path, dos::OPEN_READ);
  if (h < 0) return;
  char buf[256];  // 40 bytes after the carriage returns are dropped
  int32_t n = dos::dos_read(h, buf, sizeof buf);
  dos::dos_close(h);
  if (n > 0) title_from_bytes(buf, n, title);
}
