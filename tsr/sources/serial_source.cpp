// A zero-crossing sensor on a serial line (USB serial, a pty): readings in the line
// protocol of serial_line.h.
//
// A line stands for the mains cycles since the line before (at least one), so a sensor
// may send every cycle or a mean once a second; the cycles of a line share its reading
// and are spread over the time it covers. Lines that arrive together (held back by the
// device or the machine) share the time since the line before them, so a burst gives a
// reading per line and its stall's time is counted once. Lines that are no reading are skipped and
// counted. Without a line for SILENT, and while the device is gone (it is tried again
// every second), there are no-input cycles of the nominal length.
#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tsr/sources/live_device.h"
#include "tsr/sources/serial_line.h"
#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

constexpr HostSeconds SILENT{3.0};
constexpr size_t MAX_LINE = 64;
constexpr double MAX_CYCLES_PER_LINE = 5 * 60;  // five seconds of 60 Hz
constexpr size_t SHOWN_GARBAGE = 40;
constexpr uint64_t MAX_BAUD = 1000000;
constexpr size_t READ_CHUNK = 512;

struct BaudCode {
  int baud;
  speed_t code;
};
constexpr BaudCode BAUDS[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                              {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                              {230400, B230400}, {460800, B460800}, {921600, B921600}};

speed_t baud_code(int baud) {
  for (const BaudCode& b : BAUDS)
    if (b.baud == baud) return b.code;
  return B0;
}

// Raw 8N1 at the baud rate, no flow control; a pty or a FIFO is taken as it is.
void set_line(int fd, int baud) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  cfsetispeed(&t, baud_code(baud));
  cfsetospeed(&t, baud_code(baud));
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~tcflag_t(CRTSCTS);
  t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when there is nothing, 0 only at a hang-up
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

std::string printable(const std::string& line) {
  std::string out;
  for (char c : line.substr(0, SHOWN_GARBAGE)) {
    if (c >= 0x20 && c < 0x7F) {
      out += c;
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", unsigned(uint8_t(c)));
      out += b;
    }
  }
  return line.size() > SHOWN_GARBAGE ? out + "..." : out;
}

class SerialSource : public Source {
 public:
  SerialSource() : Source(SERIAL_KIND) {}
  ~SerialSource() override { close_fd(); }

  int open(const SourceChoice& choice, HostTime now, std::string* err) {
    if (choice.file.empty() || baud_code(choice.baud) == B0) {
      *err = "serial: needs a device and a baud rate, e.g. serial:/dev/ttyUSB0:115200";
      return -1;
    }
    device_ = choice.file;
    baud_ = choice.baud;
    live_init(live_, "serial:" + device_, choice.nominalHz);
    if (!try_open(now, nullptr)) live_.nextOpen = now;
    return 0;
  }

  void take(HostTime now, std::vector<SourceCycle>& out) override {
    if (live_due(live_, now)) try_open(now, say);
    if (fd_ >= 0) read_device(now, out);
    // A line that stays silent counts as no input too, from its last reading on.
    bool silent = now - (lastLine_ ? *lastLine_ : openedAt_) > SILENT;
    if (fd_ < 0 || silent) live_no_input(live_, now, out, stats);
    stats.inputOpen = fd_ >= 0;
  }

  void disown() override { fd_ = -1; }

  std::string describe() const override {
    std::string d = live_.name + " at " + std::to_string(baud_) + " baud";
    if (fd_ < 0) d += live_closed_text(live_);
    return d + (live_.nominalHz == 50 ? "" : ", 60 Hz mains");
  }

 private:
  void close_fd() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    live_.open = false;
  }

  bool try_open(HostTime now, SourceSay tell) {
    int fd = ::open(device_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      live_failed(live_, now, std::strerror(errno));
      return false;
    }
    set_line(fd, baud_);
    fd_ = fd;
    line_.clear();
    overlong_ = false;
    lastLine_.reset();
    openedAt_ = now;
    live_opened(live_, now, stats, tell);
    return true;
  }

  HostSeconds period_of(const SerialLine& l) const {
    return HostSeconds{l.kind == SerialLine::READING ? l.periodUs * 1e-6 : 1.0 / live_.nominalHz};
  }

  // The cycles the lines of one read stand for, spread over the time since the line
  // before them: at least one a line, more when they are fewer than the cycles of the time.
  void take_lines(HostTime now, std::vector<SourceCycle>& out) {
    if (lines_.empty()) return;
    HostSeconds mean{0};
    for (const SerialLine& l : lines_) mean += period_of(l);
    mean /= double(lines_.size());
    const double k = double(lines_.size());
    HostTime from = !lastLine_ || now - *lastLine_ > SILENT ? now - mean * k : *lastLine_;
    owed_ += (now - from) / mean;
    if (owed_ < -1) owed_ = -1;  // lines faster than cycles do not pile up a debt
    double total = std::max(k, std::min(std::round(owed_), MAX_CYCLES_PER_LINE * k));
    owed_ -= total;
    double done = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const SerialLine& l = lines_[i];
      double upTo = std::floor(total * double(i + 1) / k);
      Sample sample = sample_of_period(rounding_, l.kind == SerialLine::READING, l.periodUs);
      for (; done < upTo; ++done) live_cycle(live_, sample, from + (now - from) * (done + 1) / total, now, out, stats);
    }
    lines_.clear();
    lastLine_ = now;
  }

  void end_of_line() {
    SerialLine l = overlong_ ? SerialLine{} : parse_serial_line(line_.data(), line_.size());
    if (l.kind == SerialLine::GARBAGE) {
      ++stats.garbageLines;
      if (!toldGarbage_ && say)
        say(SOURCE_WARNING,
            live_.name + ": skipping lines that are no reading, such as \"" + printable(line_) + "\" (counted)");
      toldGarbage_ = true;
    } else {
      lines_.push_back(l);
    }
    line_.clear();
    overlong_ = false;
  }

  void read_device(HostTime now, std::vector<SourceCycle>& out) {
    char buf[READ_CHUNK];
    for (;;) {
      ssize_t got = read(fd_, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got <= 0) {
        std::string why = got == 0 ? "closed at the other end" : std::strerror(errno);
        take_lines(now, out);
        close_fd();
        live_lost(live_, now, why, stats, say);
        return;
      }
      for (ssize_t i = 0; i < got; ++i) {
        if (buf[i] == '\n') {
          end_of_line();
        } else if (line_.size() < MAX_LINE) {
          line_ += buf[i];
        } else {
          overlong_ = true;
        }
      }
    }
    take_lines(now, out);
  }

  std::string device_;
  int baud_ = DEFAULT_BAUD;
  LiveDevice live_;
  int fd_ = -1;
  std::string line_;
  bool overlong_ = false;  // the line being read is too long to be a reading
  HostTime openedAt_{};
  std::optional<HostTime> lastLine_;
  double owed_ = 0;                // cycles the time since the last line stands for
  std::vector<SerialLine> lines_;  // read at this poll
  PeriodRounding rounding_;
  bool toldGarbage_ = false;
};

// "DEVICE[:BAUD]": a last part of digits is the baud rate, which must be one a line has.
int parse_serial(const std::string& rest, SourceChoice& choice) {
  choice.file = rest;
  size_t colon = rest.rfind(':');
  std::string tail = colon == std::string::npos ? "" : rest.substr(colon + 1);
  uint64_t baud = 0;
  if (source_parse_decimal(tail, baud)) {
    if (baud > MAX_BAUD || baud_code(int(baud)) == B0) return -1;
    choice.baud = int(baud);
    choice.file.resize(colon);
  }
  return choice.file.empty() ? -1 : 0;
}

int open_serial(const SourceChoice& choice, HostTime now, std::unique_ptr<Source>& out, std::string* err) {
  auto s = std::make_unique<SerialSource>();
  if (s->open(choice, now, err) != 0) return -1;
  out = std::move(s);
  return 0;
}

}  // namespace

extern const SourceKind SERIAL_KIND = {SourceChoice::SERIAL, "serial",   false, "serial:DEVICE[:BAUD]", LIVE,
                                       parse_serial,         open_serial};

}  // namespace tsr
