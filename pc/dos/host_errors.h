// Host errno -> what DOS would have reported. Pure.
#pragma once

#include <cstdint>

namespace dos {

// Critical error codes (INT 24h DI low byte) used here.
enum : int8_t {
  CRIT_NONE = -1,
  CRIT_WRITE_PROTECT = 0,
  CRIT_NOT_READY = 2,
  CRIT_OUT_OF_PAPER = 9,
  CRIT_WRITE_FAULT = 10,
  CRIT_READ_FAULT = 11,
  CRIT_GENERAL = 12
};

struct HostErrorKind {
  uint16_t dosError;  // the code of the failed call (for a critical error: 19 + critCode)
  int8_t critCode;    // CRIT_NONE when DOS did not raise a critical error for it
  uint8_t errClass;
  uint8_t action;
  bool shortWrite;  // a full disk: the write returns fewer bytes, no error
};

HostErrorKind classify_host_error(int err, bool writing);

// The 59h record of a plain (not critical) error code.
struct ExtErrorClass {
  uint8_t errClass, action;
};
ExtErrorClass ext_class_of(uint16_t dosError);

}  // namespace dos
