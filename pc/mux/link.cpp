// The caller's end of the multiplex link: INT 2Fh AH = D8h as a socket exchange.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "pc/mux.h"
#include "pc/mux/answer_page.h"
#include "pc/mux/frame.h"
#include "pc/mux/socket_addr.h"
#include "pc/platform_config.h"
#include "pc/clock.h"

namespace mux {
namespace {

struct LinkState {
  int fd = -1;
  std::string dir;
  bool dirSet = false;
  uint64_t nextAttemptMs = 0;  // no connection attempt before this (steady ms)
  uint8_t seq = 0;
  LocalHandler handler = nullptr;
  void* handlerCtx = nullptr;
  const AnswerPage* page = nullptr;  // the recorder's published answers, mapped read-only
  bool pageAsked = false;            // on this connection
  bool refused = false;              // the last attempt found a recorder refusing us
  uid_t recorderUid = 0;             // and its socket's owner
  gid_t recorderGid = 0;
};
LinkState g_link;

void drop_connection() {
  if (g_link.fd >= 0) close(g_link.fd);
  g_link.fd = -1;
  if (g_link.page) munmap(const_cast<AnswerPage*>(g_link.page), sizeof(AnswerPage));
  g_link.page = nullptr;
  g_link.pageAsked = false;
}

// A socket that is there but not for us (its permissions, or a recorder of a user we do
// not trust): whose it is, for the message.
void note_refusal(const std::string& dir, bool refused) {
  struct stat st {};
  g_link.refused = refused && stat(socket_path(dir).c_str(), &st) == 0;
  g_link.recorderUid = st.st_uid;
  g_link.recorderGid = st.st_gid;
}

bool try_connect() {
  uint64_t now = pc::clock_host_ms();
  if (now < g_link.nextAttemptMs) return false;
  g_link.nextAttemptMs = now + RECONNECT_MS;
  const std::string dir = g_link.dirSet ? g_link.dir : pc::host_program_dir();
  SocketAddr a;
  if (socket_addr_make(dir, a) != 0) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0;
  const bool denied = !ok && (errno == EACCES || errno == EPERM);
  socket_addr_release(a);
  // Only a recorder of our own user or group may answer for the resident.
  const bool foreign = ok && !peer_allowed_fd(fd);
  note_refusal(dir, denied || foreign);
  if (!ok || foreign) {
    if (fd >= 0) close(fd);
    return false;
  }
  g_link.fd = fd;
  g_link.nextAttemptMs = 0;
  return true;
}

enum class Exchange { Done, PeerGone, TimedOut };

// Waits for fd to be ready for events until deadline; false on time-out or error.
bool wait_ready(int fd, short events, uint64_t deadline) {
  for (;;) {
    uint64_t now = pc::clock_host_ms();
    if (now >= deadline) return false;
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, int(deadline - now));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// The page a descriptor from the recorder names, when it is one: of the page's size for
// good (sealed) and mapped for reading only.
const AnswerPage* map_page(int fd) {
  struct stat st {};
  const int seals = fcntl(fd, F_GET_SEALS);
  if (fstat(fd, &st) != 0 || st.st_size != off_t(sizeof(AnswerPage)) || seals < 0 || !(seals & F_SEAL_SHRINK))
    return nullptr;
  void* p = mmap(nullptr, sizeof(AnswerPage), PROT_READ, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<const AnswerPage*>(p);
}

// Asks the connection's recorder for its answer page once; none when it keeps none.
void fetch_page() {
  g_link.pageAsked = true;
  Frame req{FRAME_PAGE_REQUEST, ++g_link.seq, Regs{}};
  uint8_t out[FRAME_SIZE], in[FRAME_SIZE];
  frame_encode(req, out);
  const uint64_t deadline = pc::clock_host_ms() + REPLY_TIMEOUT_MS;
  if (send(g_link.fd, out, FRAME_SIZE, MSG_NOSIGNAL) != FRAME_SIZE) return;
  int got = 0, pageFd = -1;
  bool gone = false;
  while (got < FRAME_SIZE) {
    iovec iov{in + got, size_t(FRAME_SIZE - got)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(g_link.fd, &m, MSG_CMSG_CLOEXEC);
    if (n > 0) {
      for (cmsghdr* h = CMSG_FIRSTHDR(&m); h; h = CMSG_NXTHDR(&m, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        for (size_t k = 0; k < (h->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++k) {
          int fd = -1;
          std::memcpy(&fd, CMSG_DATA(h) + k * sizeof(int), sizeof(int));
          if (pageFd < 0)
            pageFd = fd;
          else
            close(fd);  // one page is all a recorder hands over
        }
      }
      got += int(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_ready(g_link.fd, POLLIN, deadline)) break;
    } else {
      gone = true;
      break;
    }
  }
  Frame rep;
  if (got == FRAME_SIZE && frame_decode(in, FRAME_REPLY, rep) == 0 && rep.seq == req.seq && pageFd >= 0)
    g_link.page = map_page(pageFd);
  if (pageFd >= 0) close(pageFd);
  if (got != FRAME_SIZE) {
    drop_connection();
    // A late reply would be taken for the next call's: that one waits for a new connection.
    if (!gone) g_link.nextAttemptMs = pc::clock_host_ms() + RECONNECT_MS;
  }
}

Exchange exchange(Regs& r) {
  Frame req{FRAME_REQUEST, ++g_link.seq, r};
  uint8_t out[FRAME_SIZE], in[FRAME_SIZE];
  frame_encode(req, out);
  uint64_t deadline = pc::clock_host_ms() + REPLY_TIMEOUT_MS;
  int sent = 0;
  while (sent < FRAME_SIZE) {
    ssize_t n = send(g_link.fd, out + sent, size_t(FRAME_SIZE - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += int(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_ready(g_link.fd, POLLOUT, deadline)) return Exchange::TimedOut;
    } else {
      return Exchange::PeerGone;
    }
  }
  int got = 0;
  while (got < FRAME_SIZE) {
    ssize_t n = recv(g_link.fd, in + got, size_t(FRAME_SIZE - got), 0);
    if (n > 0) {
      got += int(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_ready(g_link.fd, POLLIN, deadline)) return Exchange::TimedOut;
    } else {
      return Exchange::PeerGone;
    }
  }
  Frame rep;
  if (frame_decode(in, FRAME_REPLY, rep) != 0 || rep.seq != req.seq) return Exchange::TimedOut;
  r = rep.regs;
  return Exchange::Done;
}

}  // namespace

void int2f_d8(Regs& r) {
  if (g_link.handler) {
    g_link.handler(g_link.handlerCtx, r);
    return;
  }
  if (g_link.fd < 0 && !try_connect()) return;
  if (g_link.page && page_answer(*g_link.page, r, pc::clock_host_ms())) return;
  Regs work = r;
  Exchange e = exchange(work);
  if (e == Exchange::PeerGone) {
    // The recorder went away since the last call; if it is back already, ask the new one.
    drop_connection();
    g_link.nextAttemptMs = 0;
    if (try_connect()) {
      work = r;
      e = exchange(work);
    }
  }
  if (e == Exchange::Done) {
    r = work;
    if (!g_link.pageAsked) fetch_page();  // after the call, which it must not cost an answer
    return;
  }
  // A recorder that does not answer in time gets a fresh connection later; a late
  // reply on this one could be taken for the answer to the next call.
  drop_connection();
  g_link.nextAttemptMs = pc::clock_host_ms() + RECONNECT_MS;
}

bool answers_due(uint64_t* hostMs) {
  return !g_link.handler && g_link.page && page_next_turn(*g_link.page, pc::clock_host_ms(), hostMs);
}

void set_socket_dir(const char* hostDir) {
  drop_connection();
  g_link.dir = hostDir ? hostDir : "";
  g_link.dirSet = hostDir != nullptr;
  g_link.nextAttemptMs = 0;
}

namespace {

std::string user_name(uid_t uid) {
  const passwd* p = getpwuid(uid);
  return p ? p->pw_name : std::to_string(uid);
}

std::string group_name(gid_t gid) {
  const group* g = getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

}  // namespace

bool link_refused(Refusal* who) {
  if (!g_link.refused || g_link.handler) return false;
  if (who) *who = {user_name(g_link.recorderUid), group_name(g_link.recorderGid), user_name(geteuid())};
  return true;
}

void set_local_handler(LocalHandler fn, void* ctx) {
  g_link.handler = fn;
  g_link.handlerCtx = ctx;
}

void link_reset() {
  drop_connection();
  g_link = LinkState{};
}

}  // namespace mux
