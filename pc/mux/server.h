// The recorder's end of the multiplex link: listens on the socket in the installation
// folder and answers each request frame through a handler, one at a time.
//
// One server per folder: the folder is held with flock() for the server's life, so a
// second recorder, even one starting at the same moment, is turned away; a socket file
// left behind by a recorder that died is replaced. The socket is created 0660. Peers of
// another user and group are disconnected at once; a peer that sends a malformed frame
// is disconnected; when every client slot is taken the quietest client makes room.
// Queries may be published: their answers are kept in a page that callers map
// (pc/mux/answer_page.h), written before every wait and after every request answered.
#pragma once

#include <cstdint>
#include <string>

#include "pc/mux.h"
#include "pc/mux/answer_page.h"

namespace mux {

constexpr int MAX_CLIENTS = 32;

struct ServerClient {
  int fd = -1;
  uint8_t pending[FRAME_SIZE];  // start of a frame that came in pieces
  int have = 0;
  uint64_t lastActiveMs = 0;
};

struct ServerStats {
  uint64_t served = 0;     // requests answered
  uint64_t malformed = 0;  // connections ended for a bad frame
  uint64_t refused = 0;    // peers of another user and group
  uint64_t evicted = 0;    // clients dropped to make room
};

struct Server {
  int listenFd = -1;
  int lockFd = -1;                        // the folder, flock()ed
  uint64_t socketDev = 0, socketIno = 0;  // the socket file made, removed only while it is still ours
  std::string dir;
  ServerClient clients[MAX_CLIENTS];
  ServerStats stats;
  AnswerPage* page = nullptr;  // published answers, nullptr when none are
  int pageFd = -1;
  uint8_t published[PAGE_MAX_ANSWERS] = {};
  int publishedCount = 0;
  uint64_t nextTurnMs = 0;  // when the current wait ends
};

// The recorder's answer to one call: regs in as the caller set them, out as it leaves them.
using ServerHandler = void (*)(void* ctx, Regs& r);

enum ServerOpen { SERVER_OK = 0, SERVER_BUSY = 1, SERVER_ERROR = -1 };
// Opens the socket in dir. SERVER_BUSY when another recorder serves (or is starting in)
// the folder; SERVER_ERROR with errno when the socket cannot be made.
int server_open(Server& s, const std::string& dir);
// Publishes the answers of these functions (queries whose answer depends on nothing the
// caller passes) in a page every caller of this server may map. -1 (errno set) when no
// page can be made: callers then ask as before.
int server_publish(Server& s, const uint8_t* functions, int count);
// Waits up to timeoutMs for requests and answers them. A caller that changes the
// published answers only between waits tells its callers so: the page says when this
// wait ends. Returns the number answered,
// or -1 when a signal interrupted the wait.
int server_wait(Server& s, int timeoutMs, ServerHandler fn, void* ctx);
// Ends every connection and removes the socket file.
void server_close(Server& s);
// Ends every connection and closes the descriptors without touching the socket file
// (the child of a fork that is not the server).
void server_forget(Server& s);

// Pid of the process serving dir, 0 when none answers there.
int server_pid(const std::string& dir);
// Pid of the process holding dir's server lock, 0 when none does: a server is found so
// even when its socket file was removed or replaced.
int server_lock_holder(const std::string& dir);

}  // namespace mux
