// A zero-crossing sensor on a serial line (USB serial, a pty): readings in the line
// protocol of serial_line.h.
//
// A line stands for the mains cycles since the line before (at least one), so a sensor
// may send every cycle or a mean once a second; the cycles of a line share its reading
// and are spread over the time it covers. Lines that are no reading are skipped and
// counted. Without a line for SERIAL_SILENT_SEC, and while the device is gone (it is
// tried again every second), there are no-input cycles of the nominal length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tsr/measure/source_cycle.h"

namespace tsr {

constexpr int DEFAULT_BAUD = 9600;
constexpr double SERIAL_SILENT_SEC = 3.0;

struct SerialState {
  std::string device;
  int baud = DEFAULT_BAUD;
  double nominalHz = 50;
  int fd = -1;
  std::string line;
  bool overlong = false;  // the line being read is too long to be a reading
  double openedAt = 0;    // monotonic s
  double lastLine = -1;
  double owed = 0;  // cycles the time since the last line stands for
  double lastCycleEnd = -1;
  double nextOpen = 0;
  std::string lastError;  // why it is closed
  bool everOpened = false;
  bool toldGarbage = false;
};

// True for a baud rate the line can be set to.
bool serial_baud_known(int baud);
// Sets the source up and tries to open the device (one that is not there yet gives
// no-input cycles until it is). 0, or -1 with a message.
int serial_open(SerialState& s, const std::string& device, int baud, double nominalHz, double now, std::string* err);
void serial_take(SerialState& s, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&));
std::string serial_describe(const SerialState& s);
void serial_close(SerialState& s);

}  // namespace tsr
