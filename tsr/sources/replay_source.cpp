#include "tsr/sources/replay_source.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tsr {
namespace {

constexpr double CYCLE_MS = 20.0;
constexpr off_t MAX_FILE_BYTES = 64 << 20;  // a day at every cycle is about 26 MB
constexpr double HOLD_LAST_MS = 1000.0;     // the last reading lasts a second before the restart

}  // namespace

std::vector<FreqRecord> replay_decode(const uint8_t* bytes, size_t n) {
  std::vector<FreqRecord> out;
  out.reserve(n / 6);
  for (size_t i = 0; i + 6 <= n; i += 6) {
    FreqRecord r = freq_record_from_bytes(bytes + i);
    if (r.periodUs != 0) out.push_back(r);
  }
  return out;
}

void replay_start(ReplayState& s, std::vector<FreqRecord> recs, double speed) {
  s = ReplayState{};
  s.recs = std::move(recs);
  s.speed = speed;
  s.fileMs = s.recs.empty() ? 0 : ticks_to_ms(s.recs[0].ticks);
}

int replay_open(ReplayState& s, const std::string& path, double speed, std::string* err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // no wait for a FIFO's writer
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    *err = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    *err = path + ": not a day file";
    return -1;
  }
  if (st.st_size > MAX_FILE_BYTES) {
    close(fd);
    *err = path + ": too large for a day file";
    return -1;
  }
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += size_t(n);
  }
  close(fd);
  std::vector<FreqRecord> recs = replay_decode(bytes.data(), have);
  if (recs.empty()) {
    *err = path + ": no readings to replay";
    return -1;
  }
  replay_start(s, std::move(recs), speed);
  return 0;
}

Sample replay_next(ReplayState& s) {
  s.fileMs += CYCLE_MS * s.speed;
  while (s.index + 1 < s.recs.size() && ticks_to_ms(s.recs[s.index + 1].ticks) <= s.fileMs) ++s.index;
  if (s.index + 1 == s.recs.size() && s.fileMs > ticks_to_ms(s.recs[s.index].ticks) + HOLD_LAST_MS * s.speed) {
    s.index = 0;
    s.fileMs = ticks_to_ms(s.recs[0].ticks);
  }
  const FreqRecord& r = s.recs[s.index];
  if (r.periodUs == PERIOD_NO_VOLTAGE) return {false, 0};
  return {true, r.periodUs};
}

}  // namespace tsr
