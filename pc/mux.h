// The multiplex interrupt (INT 2Fh) as far as the recorder uses it: AH = D8h.
// A call reaches the recorder stand-in over a local socket in the installation
// folder; an absent or dead recorder looks like an unanswered interrupt (AL unchanged).
#pragma once

#include <cstdint>

namespace mux {

struct Regs {
  uint8_t al = 0;   // in: function; out: FFh where the recorder answers
  uint16_t bx = 0;  // in: value for the set functions; out: result
  uint16_t cx = 0;  // out: result
};

// INT 2Fh with AH = D8h.
void int2f_d8(Regs& r);

// Where the recorder's socket lies: the program folder (host path) unless set here.
void set_socket_dir(const char* hostDir);
// Name of the socket file inside that folder.
constexpr const char* kSocketName = ".tirvatsr.sock";

}  // namespace mux
