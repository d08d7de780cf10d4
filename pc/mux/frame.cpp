/*
 * Turns a Frame into its eight bytes on the socket and back, using shifts so that the byte order
 * is the same on any host; frame_decode leaves f untouched when it returns -1.
 */
#include "pc/mux/frame.h"

namespace mux {

void frame_encode(const Frame& f, uint8_t out[FRAME_SIZE]) {
  out[0] = FRAME_MAGIC;
  out[1] = f.kind;
  out[2] = f.seq;
  out[3] = f.regs.al;
  out[4] = uint8_t(f.regs.bx);
  out[5] = uint8_t(f.regs.bx >> 8);
  out[6] = uint8_t(f.regs.cx);
  out[7] = uint8_t(f.regs.cx >> 8);
}

int frame_decode(const uint8_t in[FRAME_SIZE], uint8_t expectedKind, Frame& f) {
  if (in[0] != FRAME_MAGIC || in[1] != expectedKind) return -1;
  f.kind = in[1];
  f.seq = in[2];
  f.regs.al = in[3];
  f.regs.bx = uint16_t(in[4] | in[5] << 8);
  f.regs.cx = uint16_t(in[6] | in[7] << 8);
  return 0;
}

}  // namespace mux
