// Printers: the DOS device PRN and the first parallel port, over what the platform
// settings name: CUPS lp (the default), a file, a device or a command. Nothing here may
// hang: writes to a device or a command give up after the printer time-out.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/printer_target.h"

namespace dos {

using pc::parse_printer_target;
using pc::PrinterTarget;

class PrinterStream {
 public:
  // lpText: the text goes to lp in UTF-8 (a page printer cannot print code page 866).
  PrinterStream(PrinterTarget target, bool lpText, const char* name8, int timeoutMs);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // Each returns CRIT_NONE or the critical error code (2 not ready, 9 out of paper, 10 write fault).
  int8_t connect();  // opens the target if not open yet
  int8_t send(const void* p, uint32_t n, uint32_t* sent);
  int8_t end_job();  // lp spools, a command gets the end of its input and is waited for
  void discard();    // forgets a job that failed

  const char* name8() const { return name_; }

 private:
  int8_t write_fd(const uint8_t* p, uint32_t n, uint32_t* sent);
  void drop_connection(bool failed);

  PrinterTarget target_;
  bool lpText_;
  char name_[8];
  int timeoutMs_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool failed_ = false;  // the job failed; a command is not waited for
  std::string lpJob_;    // what goes to lp when the job ends
};

enum class PrinterPort { Prn, Lpt1 };
// A stream for the device, from the platform settings.
std::unique_ptr<PrinterStream> printer_open(PrinterPort port);
// DOS write and close on a printer handle, through the critical-error handler.
int32_t printer_write(PrinterStream& ps, const void* buf, uint32_t n);
int printer_close(PrinterStream& ps);

// Children still finishing a print job; reaped when they have ended.
void reap_print_children();

}  // namespace dos
