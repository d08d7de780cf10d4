// The two 8-byte frames of the multiplex link (layout in pc/mux.h).
#pragma once

#include <cstdint>

#include "pc/mux.h"

namespace mux {

struct Frame {
  uint8_t kind = 0;  // FRAME_REQUEST or FRAME_REPLY
  uint8_t seq = 0;
  Regs regs;
};

void frame_encode(const Frame& f, uint8_t out[FRAME_SIZE]);
// 0 and the frame when the bytes are a frame of the expected kind; -1 otherwise.
int frame_decode(const uint8_t in[FRAME_SIZE], uint8_t expectedKind, Frame& f);

}  // namespace mux
