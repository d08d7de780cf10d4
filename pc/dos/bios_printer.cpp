// INT 17h on the first parallel port: the bytes go untranslated to the `lpt1` target.
#include "pc/bios.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/printer_device.h"

namespace bios {
namespace {

constexpr uint8_t STATUS_OK = PRN_NOT_BUSY | PRN_SELECTED;
constexpr uint8_t STATUS_PAPER_OUT = PRN_PAPER_OUT | PRN_IO_ERROR | PRN_TIMEOUT;

uint8_t status_of(int8_t crit) {
  switch (crit) {
    case dos::CRIT_NONE: return STATUS_OK;
    case dos::CRIT_OUT_OF_PAPER: return STATUS_PAPER_OUT;
    case dos::CRIT_WRITE_FAULT: return PRN_IO_ERROR;
    default: return PRN_TIMEOUT;
  }
}

}  // namespace

uint8_t printer_init(uint16_t port) {
  if (port != 0) return STATUS_PAPER_OUT;  // no such port
  dos::BiosPrinterPort& lpt = dos::dos_state().lpt1;
  if (lpt.stream)
    lpt.stream->end_job();  // a new start ends what went before
  else
    lpt.stream = dos::printer_open(dos::PrinterPort::Lpt1);
  lpt.failed = false;
  lpt.recent = 0;
  if (lpt.stream->connect() != dos::CRIT_NONE) {
    lpt.failed = true;
    lpt.failStatus = STATUS_PAPER_OUT;
    return STATUS_PAPER_OUT;
  }
  return STATUS_OK;
}

uint8_t printer_putc(uint16_t port, uint8_t byte) {
  if (port != 0) return STATUS_PAPER_OUT;
  dos::BiosPrinterPort& lpt = dos::dos_state().lpt1;
  if (!lpt.stream) lpt.stream = dos::printer_open(dos::PrinterPort::Lpt1);
  // After a failure every byte answers at once until the next initialisation; waiting
  // out the time-out per byte would hang a whole page.
  if (lpt.failed) return lpt.failStatus;
  uint32_t sent = 0;
  int8_t crit = lpt.stream->send(&byte, 1, &sent);
  if (crit != dos::CRIT_NONE) {
    lpt.failed = true;
    lpt.failStatus = status_of(crit);
    return lpt.failStatus;
  }
  // Form feed then printer reset (FF ESC @) closes a page: the job goes out now.
  lpt.recent = (lpt.recent << 8 | byte) & 0xFFFFFF;
  if (lpt.recent == 0x0C1B40) {
    lpt.stream->end_job();
    lpt.recent = 0;
  }
  return STATUS_OK;
}

}  // namespace bios
