#include "pc/dos/read_cache.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dos {
namespace {
constexpr int64_t ALIGN = 4096;
}

int ReadCache::refill(int fd, int64_t pos, uint32_t n) {
  if (!buf) buf.reset(new uint8_t[BLOCK]);
  // A read just below the block means a backward scan: keep the block below the read.
  bool backward = valid > 0 && pos < start && pos + int64_t(n) > start - int64_t(BLOCK);
  int64_t s;
  if (backward) {
    int64_t end = (pos + n + ALIGN - 1) / ALIGN * ALIGN;
    s = end > BLOCK ? end - BLOCK : 0;
  } else {
    s = pos / ALIGN * ALIGN;
  }
  valid = 0;
  uint32_t got = 0;
  while (got < BLOCK) {
    ssize_t r = pread(fd, buf.get() + got, BLOCK - got, s + got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += uint32_t(r);
  }
  start = s;
  valid = got;
  return 0;
}

}  // namespace dos
