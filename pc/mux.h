// The multiplex interrupt (INT 2Fh) as far as the recorder uses it: AH = D8h.
// A call reaches the recorder (tirvatsr) over a local socket in the installation
// folder; an absent or dead recorder looks like an unanswered interrupt (AL unchanged).
//
// The link: an AF_UNIX stream socket SOCKET_NAME in the installation folder, readable
// and writable by the recorder's user and group only. Each call is one exchange of two
// fixed 8-byte frames, little-endian:
//
//   request  D8h 51h ('Q')  seq  AL  BX(lo hi)  CX(lo hi)
//   reply    D8h 52h ('R')  seq  AL  BX(lo hi)  CX(lo hi)
//
// The request carries the registers as the caller set them; the reply carries them as
// the interrupt leaves them (a function the recorder does not know comes back as it
// went). seq is echoed so that a reply always belongs to its request. Any other byte
// pattern ends the connection. A reply must come within REPLY_TIMEOUT_MS; otherwise the
// call counts as unanswered and the link drops the connection. While the recorder is
// absent the link tries to connect again at most every RECONNECT_MS, so an idle loop
// calling it all the time costs next to nothing. A recorder that publishes its queries
// hands over a page of their answers at connection: while that page is fresh, such a
// call is answered from it without an exchange, so an idle loop asking for the reading
// on every pass wakes neither side.
#pragma once

#include <cstdint>
#include <string>

namespace mux {

struct Regs {
  uint8_t al = 0;   // in: function; out: FFh where the recorder answers
  uint16_t bx = 0;  // in: value for the set functions; out: result
  uint16_t cx = 0;  // out: result
};

// INT 2Fh with AH = D8h.
void int2f_d8(Regs& r);

// While the recorder's page of answers is fresh: true, with the moment (pc::clock_host_ms)
// of the recorder's next turn, before which its published answers stay as they are
// unless a call changes them.
bool answers_due(uint64_t* hostMs);

// Where the recorder's socket lies: the program folder (host path) unless set here.
void set_socket_dir(const char* hostDir);
// Name of the socket file inside that folder.
constexpr const char* SOCKET_NAME = ".tirvatsr.sock";

constexpr int FRAME_SIZE = 8;
constexpr uint8_t FRAME_MAGIC = 0xD8;
constexpr uint8_t FRAME_REQUEST = 'Q';
constexpr uint8_t FRAME_REPLY = 'R';
// A request for the recorder's answer page (pc/mux/answer_page.h): the reply has AL = FFh
// and the page's descriptor with it (SCM_RIGHTS) when the recorder keeps one.
constexpr uint8_t FRAME_PAGE_REQUEST = 'P';
constexpr int REPLY_TIMEOUT_MS = 100;
constexpr int RECONNECT_MS = 500;

// A recorder that runs but does not take this user's calls: the socket lets only its
// user and group in, and the link answers only for a recorder of the caller's own user
// or group. Names for the message (numbers where the system has no name).
struct Refusal {
  std::string recorderUser, recorderGroup;  // the socket's owner and group
  std::string caller;                       // this process's user
};
// True when the last call went unanswered because of that; who gets the names.
bool link_refused(Refusal* who);

// Answers calls in this process instead of over the socket (tests; nullptr ends it).
using LocalHandler = void (*)(void* ctx, Regs& r);
void set_local_handler(LocalHandler fn, void* ctx);

// Drops the connection and forgets the folder, the handler and the retry timer (tests).
void link_reset();

}  // namespace mux
