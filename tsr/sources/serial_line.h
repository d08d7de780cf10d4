// The line protocol of a zero-crossing sensor on a serial line, one reading a line:
//   20001.7        a period in microseconds (a unit "us" or "µs" may follow)
//   49.9962Hz      a frequency with its unit (Hz, any case; a space may come first)
//   - or nothing   no input voltage
// Spaces around are ignored, a line may end in CR LF. Readings outside 25..100 Hz and
// anything else are no reading.
#pragma once

#include <cstddef>

namespace tsr {

struct SerialLine {
  enum Kind { READING, NO_INPUT, GARBAGE } kind = GARBAGE;
  double periodUs = 0;
};

SerialLine parse_serial_line(const char* text, size_t n);

}  // namespace tsr
