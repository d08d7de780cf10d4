#include "pc/dos/crit_error.h"

#include <cstring>

#include "pc/dos.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"

namespace dos {
namespace {

constexpr uint8_t AH_WRITE = 0x01, AH_AREA_DATA = 0x06, AH_FAIL_OK = 0x08, AH_RETRY_OK = 0x10, AH_CHAR_DEVICE = 0x80;
constexpr uint8_t ACT_RETRY_AFTER_FIX = 7;

// Fixed point of the design: the critical-error hook. The installed handler gets what
// INT 24h passed (code, AH flags, drive, device name) while 59h already tells the
// error and its locus; its answer decides the DOS call.
bool ask_handler(const CritError& ce, uint8_t errClass, uint8_t locus) {
  DosState& s = dos_state();
  uint16_t code = uint16_t(ERR_WRITE_PROTECT + ce.code);
  s.lastError = code;
  s.ext = ExtError{code, errClass, ACT_RETRY_AFTER_FIX, locus};
  int answer = CRIT_FAIL;
  // A critical error while the handler runs fails at once, as DOS does.
  if (s.crit && !s.inCrit) {
    s.inCrit = true;
    answer = s.crit(ce);
    s.inCrit = false;
  }
  if (answer == CRIT_RETRY) return true;
  if (answer == CRIT_ABORT) dos_exit(CRIT_ABORT_STATUS);
  // Ignore is not offered, so DOS treats it as fail.
  s.lastError = ERR_FAIL_ON_INT24;
  return false;
}

uint8_t class_of(int8_t critCode) { return critCode == CRIT_WRITE_PROTECT ? CLASS_MEDIA : CLASS_HARDWARE; }

}  // namespace

bool crit_disk_error(int8_t critCode, bool writing, int drive) {
  CritError ce{};
  ce.code = uint8_t(critCode);
  ce.flags = uint8_t((writing ? AH_WRITE : 0) | AH_AREA_DATA | AH_FAIL_OK | AH_RETRY_OK);
  ce.drive = uint8_t(drive);
  ce.isDevice = false;
  std::memset(ce.deviceName, ' ', sizeof ce.deviceName);
  return ask_handler(ce, class_of(critCode), LOCUS_BLOCK);
}

bool crit_device_error(int8_t critCode, bool writing, const char* name8) {
  CritError ce{};
  ce.code = uint8_t(critCode);
  ce.flags = uint8_t((writing ? AH_WRITE : 0) | AH_FAIL_OK | AH_RETRY_OK | AH_CHAR_DEVICE);
  ce.drive = 0;
  ce.isDevice = true;
  std::memcpy(ce.deviceName, name8, sizeof ce.deviceName);
  return ask_handler(ce, class_of(critCode), LOCUS_SERIAL);
}

bool host_disk_error(int err, bool writing, int drive) {
  HostErrorKind k = classify_host_error(err, writing);
  if (k.critCode == CRIT_NONE) {
    fail(k.dosError);
    return false;
  }
  return crit_disk_error(k.critCode, writing, drive);
}

}  // namespace dos
