// The recorder link: INT 2Fh, AH = D8h.
#pragma once

#include <cstdint>

#include "pc/mux.h"

// Function codes.
enum : uint8_t {
  RES_INSTALLED = 0x00, RES_READING_CALIBRATED = 0x01, RES_READING_BUFFERED = 0x02, RES_FLUSH = 0x03,
  RES_GET_DEVIATION = 0x10, RES_SET_DEVIATION = 0x11, RES_GET_UPPER = 0x12, RES_SET_UPPER = 0x13,
  RES_GET_RATE_OUT = 0x14, RES_SET_RATE_OUT = 0x15, RES_GET_RATE_IN = 0x16, RES_SET_RATE_IN = 0x17,
  RES_GET_CALIBRATION = 0x18, RES_SET_CALIBRATION = 0x19, RES_RECORDING_OFF = 0x1A,
  RES_RECORDING_ON = 0x1B, RES_STATUS = 0x1C, RES_GET_LOWER = 0x1D, RES_SET_LOWER = 0x1E,
  RES_GET_NOISE_CUT = 0x1F, RES_SET_NOISE_CUT = 0x20,
};

// One INT 2Fh call, AH = D8h (or the test hook of mgr when set).
void res_call(mux::Regs& r);

uint16_t res_check();
void res_flush();
void res_read_params();
void res_write_params();
int recorder_prompt(int variant);
int exit_prompt();  // 0 go on with the exit, non-zero: cancelled
