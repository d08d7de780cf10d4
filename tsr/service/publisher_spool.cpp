/*
 * Keeps batches in segment files and finds them again after a restart. spool_open lists what the
 * segments hold in the outbox but leaves the texts on disk. spool_append writes to the newest
 * segment, or starts one, and notes file, offset and length in the entry, from which spool_read
 * fetches the text. spool_forget compares each segment's number range with the outbox, whose
 * entries must be sorted by seq. There is no locking, so one thread at a time may use a Spool.
 */
#include "tsr/service/publisher_spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tsr {
namespace {

constexpr std::string_view MAGIC = "tirva-spool 1\n";
constexpr size_t RECORD_MAX = 1 << 20;

// Twenty digits hold the largest uint64_t, and the leading zeros make the order of names the order
// of numbers, which spool_open's sort relies on.
std::string segment_name(uint64_t firstSeq) {
  char b[32];
  std::snprintf(b, sizeof b, "%020llu", (unsigned long long)firstSeq);
  return std::string(b) + SPOOL_SUFFIX;
}

// The number a segment's name gives ("00000000000000000061.spool" is 61).
uint64_t segment_number(const std::string& name) {
  uint64_t n = 0;
  std::from_chars(name.data(), name.data() + name.size(), n);
  return n;
}

bool read_file(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fd);
  return true;
}

bool write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    s.remove_prefix(size_t(n));
  }
  return true;
}

// Looks at the first entry not below the range: with 5 and 70 waiting, the range 10 to 59 finds
// 70, which is past 59, so nothing waits in it.
bool waiting_in(const fleet::FleetOutbox& o, uint64_t first, uint64_t last) {
  auto at = std::lower_bound(o.entries.begin(), o.entries.end(), first,
                             [](const fleet::OutboxEntry& e, uint64_t s) { return e.seq < s; });
  return at != o.entries.end() && at->seq <= last;
}

}  // namespace

std::string spool_header() { return std::string(MAGIC); }

std::string spool_record(std::string_view batchText) {
  return std::to_string(batchText.size()) + '\n' + std::string(batchText);
}

int spool_decode(std::string_view bytes, const std::string& site, std::vector<fleet::OutboxEntry>& out) {
  if (bytes.substr(0, MAGIC.size()) != MAGIC) return -1;
  const char* start = bytes.data();
  bytes.remove_prefix(MAGIC.size());
  while (!bytes.empty()) {
    size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos || nl == 0 || nl > 8) break;
    size_t len = 0;
    auto [p, ec] = std::from_chars(bytes.data(), bytes.data() + nl, len);
    // The length must be digits up to the newline, and the whole text must be there; a record cut
    // short ends the reading, and the batches before it stand.
    if (ec != std::errc() || p != bytes.data() + nl || len > RECORD_MAX || bytes.size() - nl - 1 < len) break;
    std::string_view text = bytes.substr(nl + 1, len);
    // Moved on before the batch is judged, so that a refused one skips only itself.
    bytes.remove_prefix(nl + 1 + len);
    fleet::FleetBatch b;
    // A batch of another site (a renamed site) or damaged on disk is not sent.
    if (fleet::fleet_decode_batch(text, b) != fleet::FLEET_OK || b.site != site) continue;
    fleet::OutboxEntry e;
    e.seq = b.seq;
    e.readings = b.readings.size();
    e.text.assign(text);
    e.diskOffset = uint64_t(text.data() - start);
    e.diskLength = uint32_t(text.size());
    out.push_back(std::move(e));
  }
  return 0;
}

int spool_open(Spool& s, const std::string& dir, fleet::FleetOutbox& into) {
  spool_close(s);
  s.dir = dir;
  s.segments.clear();
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    s.error = dir + ": " + std::strerror(errno);
    return -1;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) {
    s.error = dir + ": " + std::strerror(errno);
    return -1;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > std::strlen(SPOOL_SUFFIX) &&
        n.compare(n.size() - std::strlen(SPOOL_SUFFIX), std::string::npos, SPOOL_SUFFIX) == 0)
      names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  std::string bytes;
  for (const std::string& n : names) {
    std::string path = dir + "/" + n;
    std::vector<fleet::OutboxEntry> entries;
    // A segment that yields no batch for this site is deleted, even if it holds another site's.
    if (!read_file(path, bytes) || spool_decode(bytes, into.site, entries) != 0 || entries.empty()) {
      unlink(path.c_str());
      continue;
    }
    SpoolSegment seg{entries.front().seq, entries.back().seq, path};
    // Taken from the name, not the first entry: if batch 61 is refused, firstSeq becomes 62, but
    // spool_read must still open the file named 61.
    uint64_t file = segment_number(n);
    for (auto& e : entries) {
      seg.firstSeq = std::min(seg.firstSeq, e.seq);
      seg.lastSeq = std::max(seg.lastSeq, e.seq);
      // In memory only the place on disk: a week's backlog stays small.
      e.text.clear();
      e.text.shrink_to_fit();
      e.diskFile = file;
      fleet::outbox_restore(into, std::move(e));
    }
    s.segments.push_back(seg);
  }
  return 0;
}

int spool_append(Spool& s, fleet::OutboxEntry& e) {
  // A segment begun at 61 takes numbers up to 120, and 121 starts the next. After spool_open fd is
  // -1, so a new run starts its own segment.
  bool fresh = s.fd < 0 || s.segments.empty() || e.seq >= s.segments.back().firstSeq + SPOOL_SEGMENT_BATCHES;
  if (fresh) {
    if (s.fd >= 0) close(s.fd);
    std::string path = s.dir + "/" + segment_name(e.seq);
    s.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (s.fd < 0 || !write_all(s.fd, spool_header())) {
      s.error = path + ": " + std::strerror(errno);
      return -1;
    }
    s.segments.push_back({e.seq, e.seq, path});
  }
  off_t end = lseek(s.fd, 0, SEEK_END);
  std::string record = spool_record(e.text);
  // Synced before returning 0, so a batch reported as written is on disk before send_due runs.
  if (end < 0 || !write_all(s.fd, record) || fdatasync(s.fd) != 0) {
    s.error = s.segments.back().path + ": " + std::strerror(errno);
    return -1;
  }
  s.segments.back().lastSeq = e.seq;
  e.diskFile = s.segments.back().firstSeq;
  // Points past the length line: with end at 1000 and a text of 250 bytes, "250\n" takes four, so
  // the text lies at 1004.
  e.diskOffset = uint64_t(end) + (record.size() - e.text.size());
  e.diskLength = uint32_t(e.text.size());
  return 0;
}

int spool_read(const Spool& s, const fleet::OutboxEntry& e, std::string& text) {
  std::string path = s.dir + "/" + segment_name(e.diskFile);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  text.resize(e.diskLength);
  ssize_t n = pread(fd, text.data(), e.diskLength, off_t(e.diskOffset));
  close(fd);
  // A short read counts as a failure, so part of a batch is not passed on as a whole one.
  return n == ssize_t(e.diskLength) ? 0 : -1;
}

void spool_forget(Spool& s, const fleet::FleetOutbox& o) {
  // The segment being written stays until the next one starts.
  size_t keepFrom = s.fd >= 0 && !s.segments.empty() ? s.segments.size() - 1 : s.segments.size();
  std::vector<SpoolSegment> kept;
  for (size_t i = 0; i < s.segments.size(); ++i) {
    const SpoolSegment& seg = s.segments[i];
    if (i < keepFrom && !waiting_in(o, seg.firstSeq, seg.lastSeq)) {
      unlink(seg.path.c_str());
      continue;
    }
    kept.push_back(seg);
  }
  s.segments.swap(kept);
}

void spool_close(Spool& s) {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
}

}  // namespace tsr
