#include "tsr/record/day_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace tsr {
namespace {

constexpr size_t REC = sizeof(FreqRecord);

// Regular files only, and never waiting in open for a FIFO's reader.
int open_in(const std::string& dDir, const std::string& path, int flags) {
  flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = open(path.c_str(), flags, 0644);
  if (fd < 0 && errno == ENOENT && mkdir(dDir.c_str(), 0755) == 0) fd = open(path.c_str(), flags, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Cuts a trailing piece of a record off; returns the resulting length or -1.
off_t whole_records_length(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  off_t whole = st.st_size - st.st_size % off_t(REC);
  if (whole != st.st_size && ftruncate(fd, whole) != 0) return -1;
  return whole;
}

}  // namespace

std::string day_file_path(const std::string& dDir, DateKey date) {
  char name[16];
  day_file_name(name, uint16_t(date / 10000u % 10000u), uint8_t(date / 100u % 100u), uint8_t(date % 100u));
  return dDir + "/" + name;
}

void encode_records(const FreqRecord* recs, size_t n, uint8_t* out) {
  for (size_t i = 0; i < n; ++i, out += REC) {
    uint32_t t = recs[i].ticks;
    out[0] = uint8_t(t);
    out[1] = uint8_t(t >> 8);
    out[2] = uint8_t(t >> 16);
    out[3] = uint8_t(t >> 24);
    out[4] = uint8_t(recs[i].periodUs);
    out[5] = uint8_t(recs[i].periodUs >> 8);
  }
}

long day_file_append(const std::string& dDir, DateKey date, const FreqRecord* recs, size_t n) {
  int fd = open_in(dDir, day_file_path(dDir, date), O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return -1;
  off_t length = whole_records_length(fd);
  if (length < 0) {
    close(fd);
    return 0;
  }
  std::vector<uint8_t> bytes(n * REC);
  encode_records(recs, n, bytes.data());
  size_t done = 0;  // bytes of whole records on disk
  int failure = 0;  // errno of what stopped the writing
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that takes nothing without failing: the disk is full.
      failure = w < 0 ? errno : ENOSPC;
      break;
    }
    size_t before = done;
    done += size_t(w);
    if (done % REC) {
      // A short write stopped inside a record: take the piece back, try the rest again
      // as long as whole records still go in.
      done -= done % REC;
      if (ftruncate(fd, length + off_t(done)) != 0) {
        failure = errno;
        break;
      }
      if (done == before) {
        failure = ENOSPC;
        break;
      }
    }
  }
  close(fd);
  if (failure) errno = failure;
  return long(done / REC);
}

namespace {

// The whole records of a day file; false when it is there but cannot be read.
bool read_day(const std::string& path, std::vector<FreqRecord>& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  std::vector<uint8_t> bytes(size_t(st.st_size) - size_t(st.st_size) % REC);
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  close(fd);
  for (size_t i = 0; i + REC <= got; i += REC) {
    const uint8_t* b = bytes.data() + i;
    out.push_back({uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24,
                   uint16_t(b[4] | b[5] << 8)});
  }
  return true;
}

// Writes bytes as the whole file at path, through a temporary name, keeping the mode of
// the file it replaces.
int write_whole(const std::string& dDir, const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp = path + ".tmp";
  int fd = open_in(dDir, tmp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return -1;
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  size_t done = 0;
  int failure = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failure = w < 0 ? errno : ENOSPC;  // nothing taken without failing: a full disk
      break;
    }
    done += size_t(w);
  }
  if (close(fd) != 0 && !failure) failure = errno;
  if (!failure && rename(tmp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure) {
    unlink(tmp.c_str());
    errno = failure;
    return -1;
  }
  return 0;
}

}  // namespace

int day_file_replace(const std::string& dDir, DateKey date, const FreqRecord* recs, size_t n) {
  std::vector<uint8_t> bytes(n * REC);
  encode_records(recs, n, bytes.data());
  return write_whole(dDir, day_file_path(dDir, date), bytes);
}

int day_file_count_span(const std::string& dDir, DateKey date, uint32_t fromTicks, uint32_t toTicks,
                        DaySpanCount* out) {
  *out = DaySpanCount{};
  std::vector<FreqRecord> old;
  if (!read_day(day_file_path(dDir, date), old)) return -1;
  for (const FreqRecord& r : old) {
    if (r.ticks > toTicks) {
      ++out->after;
    } else if (r.ticks >= fromTicks) {
      if (out->within++ == 0) out->firstTicks = r.ticks;
      out->lastTicks = r.ticks;
    }
  }
  return 0;
}

int day_file_splice(const std::string& dDir, DateKey date, uint32_t fromTicks, uint32_t toTicks, const FreqRecord* recs,
                    size_t n) {
  const std::string path = day_file_path(dDir, date);
  std::vector<FreqRecord> old, merged;
  if (!read_day(path, old)) return -1;
  merged.reserve(old.size() + n);
  for (const FreqRecord& r : old)
    if (r.ticks < fromTicks) merged.push_back(r);
  merged.insert(merged.end(), recs, recs + n);
  for (const FreqRecord& r : old)
    if (r.ticks > toTicks) merged.push_back(r);
  std::vector<uint8_t> bytes(merged.size() * REC);
  encode_records(merged.data(), merged.size(), bytes.data());
  return write_whole(dDir, path, bytes);
}

}  // namespace tsr
