/*
 * Turns a stored day file into an endless stream of mains samples. parse_replay splits the
 * argument, open_replay builds the source, and replay_open reads, decodes and starts the state
 * that the source then advances through replay_next. The position is kept in file milliseconds,
 * not host time, so the pace rests on next being called once per cycle.
 */
#include "tsr/sources/replay_source.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

constexpr double CYCLE_MS = 20.0;
constexpr off_t MAX_FILE_BYTES = 64 << 20;  // a day at every cycle is about 26 MB
constexpr double HOLD_LAST_MS = 1000.0;     // the last reading lasts a second before the restart

class ReplaySource : public Source {
 public:
  ReplaySource() : Source(REPLAY_KIND) {}
  Sample next(uint32_t) override { return replay_next(state); }
  std::string describe() const override {
    char buf[40];
    std::snprintf(buf, sizeof buf, " at %gx", state.speed);
    return "replay of " + file + buf;
  }

  std::string file;
  ReplayState state;
};

// Leaves out untouched on failure, so the caller's speed stays. The whole text must be a number,
// and !(v > 0) also rejects NaN.
bool parse_speed(const std::string& t, double& out) {
  if (t.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (*end || !(v > 0) || v > MAX_REPLAY_SPEED) return false;
  out = v;
  return true;
}

// "FILE[:SPEED]": a file name may hold ':' itself; a last part that reads as a speed is
// the speed.
int parse_replay(const std::string& rest, SourceChoice& choice) {
  choice.file = rest;
  size_t colon = rest.rfind(':');
  // "day.bin:2" becomes file "day.bin" at speed 2, while "a:b" stays a file name.
  if (colon != std::string::npos && parse_speed(rest.substr(colon + 1), choice.speed)) choice.file.resize(colon);
  return choice.file.empty() ? -1 : 0;
}

int open_replay(const SourceChoice& choice, HostTime, std::unique_ptr<Source>& out, std::string* err) {
  auto s = std::make_unique<ReplaySource>();
  s->file = choice.file;
  if (replay_open(s->state, choice.file, choice.speed, err) != 0) return -1;
  out = std::move(s);
  return 0;
}

}  // namespace

extern const SourceKind REPLAY_KIND = {SourceChoice::REPLAY, "replay",   false, "replay:FILE[:SPEED]", PACED,
                                       parse_replay,         open_replay};

std::vector<FreqRecord> replay_decode(const uint8_t* bytes, size_t n) {
  std::vector<FreqRecord> out;
  out.reserve(n / 6);
  // 20 bytes give at most three records; the last two bytes are left out.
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
    // The message is built first, as close may change errno.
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
  // read may return less than asked, so have counts what came and only that much is decoded.
  while (have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += size_t(n);
  }
  close(fd);
  std::vector<FreqRecord> recs = replay_decode(bytes.data(), have);
  // replay_next indexes recs without a check, so an empty list must not get past here.
  if (recs.empty()) {
    *err = path + ": no readings to replay";
    return -1;
  }
  replay_start(s, std::move(recs), speed);
  return 0;
}

Sample replay_next(ReplayState& s) {
  // One call is one 20 ms cycle: at speed 10 the position moves 200 ms, and the loop passes over
  // records that fell due in between.
  s.fileMs += CYCLE_MS * s.speed;
  while (s.index + 1 < s.recs.size() && ticks_to_ms(s.recs[s.index + 1].ticks) <= s.fileMs) ++s.index;
  // The hold is scaled by speed to last a second of real time: at speed 10 it is 10000 ms of the
  // file, or 50 calls.
  if (s.index + 1 == s.recs.size() && s.fileMs > ticks_to_ms(s.recs[s.index].ticks) + HOLD_LAST_MS * s.speed) {
    s.index = 0;
    s.fileMs = ticks_to_ms(s.recs[0].ticks);
  }
  const FreqRecord& r = s.recs[s.index];
  if (r.periodUs == PERIOD_NO_VOLTAGE) return {false, 0};
  return {true, r.periodUs};
}

}  // namespace tsr
