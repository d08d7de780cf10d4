#include "tsr/sources/serial_source.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tsr/sources/serial_line.h"

namespace tsr {
namespace {

constexpr double RETRY_SEC = 1.0;
constexpr size_t MAX_LINE = 64;
constexpr double MAX_CYCLES_PER_LINE = 5 * 60;  // five seconds of 60 Hz
constexpr size_t SHOWN_GARBAGE = 40;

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

bool try_open(SerialState& s, double now, void (*say)(const std::string&)) {
  s.nextOpen = now + RETRY_SEC;
  int fd = open(s.device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    s.lastError = std::strerror(errno);
    return false;
  }
  set_line(fd, s.baud);
  s.fd = fd;
  s.line.clear();
  s.overlong = false;
  s.lastLine = -1;
  s.openedAt = now;
  if (!s.lastError.empty() && say) say("serial:" + s.device + (s.everOpened ? " is back" : " is open now"));
  s.lastError.clear();
  s.everOpened = true;
  return true;
}

void emit(SerialState& s, std::vector<SourceCycle>& out, SourceStats& stats, Sample sample, double end, double now) {
  if (end < s.lastCycleEnd) end = s.lastCycleEnd;
  s.lastCycleEnd = end;
  SourceCycle c;
  c.sample = sample;
  c.ageSec = now > end ? now - end : 0;
  out.push_back(c);
  ++stats.cycles;
}

void no_input_until(SerialState& s, double until, double now, std::vector<SourceCycle>& out, SourceStats& stats) {
  double cycle = 1.0 / s.nominalHz;
  if (s.lastCycleEnd < 0) s.lastCycleEnd = until;
  while (s.lastCycleEnd + cycle <= until) emit(s, out, stats, Sample{false, 0}, s.lastCycleEnd + cycle, now);
}

// The cycles one line stands for, spread over the time since the line before.
void take_line(SerialState& s, const SerialLine& l, double now, std::vector<SourceCycle>& out, SourceStats& stats) {
  double period = l.kind == SerialLine::READING ? l.periodUs * 1e-6 : 1.0 / s.nominalHz;
  double from = s.lastLine < 0 || now - s.lastLine > SERIAL_SILENT_SEC ? now - period : s.lastLine;
  s.owed += (now - from) / period;
  if (s.owed < -1) s.owed = -1;  // lines faster than cycles (a burst) do not pile up a debt
  double n = std::max(1.0, std::min(std::round(s.owed), MAX_CYCLES_PER_LINE));
  s.owed -= n;
  Sample sample = sample_of_period(l.kind == SerialLine::READING, l.periodUs);
  for (double i = 1; i <= n; ++i) emit(s, out, stats, sample, from + (now - from) * i / n, now);
  s.lastLine = now;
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

void end_of_line(SerialState& s, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&)) {
  SerialLine l = s.overlong ? SerialLine{} : parse_serial_line(s.line.data(), s.line.size());
  if (l.kind == SerialLine::GARBAGE) {
    ++stats.garbageLines;
    if (!s.toldGarbage && say)
      say("serial:" + s.device + ": skipping lines that are no reading, such as \"" + printable(s.line) +
          "\" (counted)");
    s.toldGarbage = true;
  } else {
    take_line(s, l, now, out, stats);
  }
  s.line.clear();
  s.overlong = false;
}

void lose_device(SerialState& s, double now, const std::string& why, void (*say)(const std::string&)) {
  close(s.fd);
  s.fd = -1;
  s.lastError = why;
  s.nextOpen = now + RETRY_SEC;
  if (say) say("serial:" + s.device + " is gone (" + why + "); no-input readings until it is back");
}

void read_device(SerialState& s, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&)) {
  char buf[512];
  for (;;) {
    ssize_t got = read(s.fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      lose_device(s, now, got == 0 ? "closed at the other end" : std::strerror(errno), say);
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buf[i] == '\n') {
        end_of_line(s, now, out, stats, say);
      } else if (s.line.size() < MAX_LINE) {
        s.line += buf[i];
      } else {
        s.overlong = true;
      }
    }
  }
}

}  // namespace

bool serial_baud_known(int baud) { return baud_code(baud) != B0; }

int serial_open(SerialState& s, const std::string& device, int baud, double nominalHz, double now, std::string* err) {
  serial_close(s);
  s = SerialState{};
  if (device.empty() || !serial_baud_known(baud)) {
    *err = "serial: needs a device and a baud rate, e.g. serial:/dev/ttyUSB0:115200";
    return -1;
  }
  s.device = device;
  s.baud = baud;
  s.nominalHz = nominalHz;
  if (!try_open(s, now, nullptr)) s.nextOpen = now;
  return 0;
}

void serial_take(SerialState& s, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&)) {
  if (s.fd < 0 && now >= s.nextOpen) {
    bool before = s.everOpened;
    if (try_open(s, now, say) && before) ++stats.reopens;
  }
  if (s.fd >= 0) read_device(s, now, out, stats, say);
  // A line that stays silent counts as no input too, from its last reading on.
  bool silent = now - (s.lastLine >= 0 ? s.lastLine : s.openedAt) > SERIAL_SILENT_SEC;
  if (s.fd < 0 || silent) no_input_until(s, now, now, out, stats);
  stats.inputOpen = s.fd >= 0;
}

std::string serial_describe(const SerialState& s) {
  std::string d = "serial:" + s.device + " at " + std::to_string(s.baud) + " baud";
  if (s.fd < 0) d += ", not open (" + s.lastError + "): no-input readings until it opens, tried every second";
  return d;
}

void serial_close(SerialState& s) {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
}

}  // namespace tsr
