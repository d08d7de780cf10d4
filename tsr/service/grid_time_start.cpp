#include "tsr/service/grid_time_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/freq_record.h"
#include "common/grid_time_count.h"
#include "tsr/record/day_file.h"

namespace tsr {
namespace {

constexpr size_t READ_RECORDS = 16384;

int64_t day_start_us(CivilDate d) { return int64_t(civil_days(d).count()) * US_PER_DAY; }

// A file scoped: closed however the reading ends.
struct ReadFile {
  int fd;
  ~ReadFile() {
    if (fd >= 0) close(fd);
  }
};

// The whole records of one day file through the time line; a file still growing is read
// as far as it goes. 0, 1 when there is none, -1 on a read error.
int lay_out_file(const std::string& path, Timeline* t) {
  ReadFile f{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return errno == ENOENT ? 1 : -1;
  std::vector<uint8_t> buf(READ_RECORDS * sizeof(FreqRecord));
  size_t held = 0;  // bytes of a record cut by the last read
  for (;;) {
    const ssize_t n = read(f.fd, buf.data() + held, buf.size() - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    const size_t have = held + size_t(n), whole = have / sizeof(FreqRecord);
    timeline_readings(t, buf.data(), uint32_t(whole));
    held = have - whole * sizeof(FreqRecord);
    std::memmove(buf.data(), buf.data() + whole * sizeof(FreqRecord), held);
  }
}

}  // namespace

int grid_time_from_files(const std::string& dDir, CivilDate from, int64_t nowUs, double nominalHz, HoldRule rule,
                         GridTimeStart* out, std::string* failed) {
  *out = GridTimeStart{};
  GridTimeCount count;
  count.fromUs = day_start_us(from);
  Timeline t;
  timeline_begin(&t, &count, count.fromUs, rule, uint16_t(US_PER_S / nominalHz));
  for (CivilDate d = from; day_start_us(d) < nowUs; d = civil_next_day(d)) {
    const std::string path = day_file_path(dDir, date_key(d.year, d.month, d.day));
    timeline_day(&t, day_start_us(d));
    const int r = lay_out_file(path, &t);
    if (r < 0) {
      *failed = path;
      return -1;
    }
    out->files += r == 0;
  }
  timeline_end(&t, nowUs);
  out->known = count.cycles > 0;
  out->gainUs = grid_time_count_gain_us(count, nominalHz);
  return 0;
}

}  // namespace tsr
