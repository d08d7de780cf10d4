/*
 * Answers request frames on a Unix stream socket from one poll loop, with its state kept in the
 * Server that the caller passes in. server_open must come first: it takes the folder lock before
 * it touches the socket file. server_publish may then add an answer page, and repeated server_wait
 * calls do the work: refresh the page, poll, serve the ready clients, then accept new ones.
 * server_close and server_forget both release everything, but only the first removes the socket
 * file. server_pid and server_lock_holder inspect a folder from outside and need no Server.
 */
#include "pc/mux/server.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "pc/mux/frame.h"
#include "pc/mux/socket_addr.h"
#include "pc/clock.h"

namespace mux {
namespace {

constexpr int FRAMES_PER_WAKE = 64;  // per client, so one chatty client cannot starve others

// The reset to defaults marks the slot free (fd = -1) and discards a half-received frame, which
// the slot's next client would otherwise inherit.
void drop_client(ServerClient& c) {
  if (c.fd >= 0) close(c.fd);
  c = ServerClient{};
}

// Does nothing until server_publish has made a page. The handler also runs for the published
// functions here, without any client having asked.
void write_page(Server& s, ServerHandler fn, void* ctx) {
  if (s.page) page_write(*s.page, s.published, s.publishedCount, fn, ctx, pc::clock_host_ms(), s.nextTurnMs);
}

// The reply to a page request: the page's descriptor with it, AL = FFh, when there is one.
bool send_page(const Server& s, ServerClient& c, Frame f) {
  // Only kind and AL change; seq goes back as it came, because the caller matches the reply by it.
  f.kind = FRAME_REPLY;
  if (s.pageFd >= 0) f.regs.al = 0xFF;
  uint8_t out[FRAME_SIZE];
  frame_encode(f, out);
  iovec iov{out, FRAME_SIZE};
  msghdr m{};
  m.msg_iov = &iov;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (s.pageFd >= 0) {
    // The kernel gives the receiver its own duplicate of the descriptor, so pageFd stays open here
    // for the next client.
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* h = CMSG_FIRSTHDR(&m);
    h->cmsg_level = SOL_SOCKET;
    h->cmsg_type = SCM_RIGHTS;
    h->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(h), &s.pageFd, sizeof(int));
  }
  return sendmsg(c.fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT) == FRAME_SIZE;
}

// True when something accepts connections on the socket of dir.
bool socket_answers(const std::string& dir, pid_t* pid) {
  SocketAddr a;
  if (socket_addr_make(dir, a) != 0) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0;
  socket_addr_release(a);
  if (ok && pid) {
    // For a listening peer these are the credentials taken at its listen() call, so a child that
    // inherited the socket is not the one named.
    ucred c{};
    socklen_t n = sizeof c;
    *pid = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &n) == 0 ? c.pid : 0;
  }
  if (fd >= 0) close(fd);
  return ok;
}

// A free slot wins at once. Otherwise the lowest lastActiveMs is evicted, and on a tie the lower
// index: of 50, 20, 20 the second goes.
ServerClient* free_slot(Server& s) {
  ServerClient* quietest = &s.clients[0];
  for (ServerClient& c : s.clients) {
    if (c.fd < 0) return &c;
    if (c.lastActiveMs < quietest->lastActiveMs) quietest = &c;
  }
  drop_client(*quietest);
  ++s.stats.evicted;
  return quietest;
}

// Takes at most MAX_CLIENTS connections a call, refused ones included; the rest stay in the
// backlog and poll reports them again.
void accept_clients(Server& s, uint64_t now) {
  for (int i = 0; i < MAX_CLIENTS; ++i) {
    int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!peer_allowed_fd(fd)) {
      close(fd);
      ++s.stats.refused;
      continue;
    }
    ServerClient* c = free_slot(s);
    c->fd = fd;
    c->lastActiveMs = now;
  }
}

// Reads what the client sent and answers every whole frame; false when it must go.
bool serve_client(Server& s, ServerClient& c, ServerHandler fn, void* ctx, int& served) {
  // Room for 64 frames of 8 bytes, 512 in all, with the carried-over bytes counted in. Whatever
  // does not fit stays in the socket for the next wait.
  uint8_t buf[FRAME_SIZE * FRAMES_PER_WAKE];
  int have = c.have;
  for (int i = 0; i < have; ++i) buf[i] = c.pending[i];
  ssize_t n = recv(c.fd, buf + have, sizeof buf - size_t(have), 0);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  have += int(n);
  int used = 0;
  // With 3 bytes pending and 18 received, have is 21: two frames are answered and 5 bytes are left
  // over.
  for (; have - used >= FRAME_SIZE; used += FRAME_SIZE) {
    Frame f;
    if (frame_decode(buf + used, FRAME_PAGE_REQUEST, f) == 0) {
      if (!send_page(s, c, f)) return false;
      continue;
    }
    if (frame_decode(buf + used, FRAME_REQUEST, f) != 0) {
      ++s.stats.malformed;
      return false;
    }
    fn(ctx, f.regs);
    write_page(s, fn, ctx);  // before the reply: what the caller reads next shows the call
    f.kind = FRAME_REPLY;
    uint8_t out[FRAME_SIZE];
    frame_encode(f, out);
    // A caller waits for each reply; one that lets them pile up is not a caller.
    if (send(c.fd, out, FRAME_SIZE, MSG_NOSIGNAL | MSG_DONTWAIT) != FRAME_SIZE) return false;
    ++s.stats.served;
    ++served;
  }
  // The loop ends with less than one frame left, so the rest fits pending.
  c.have = have - used;
  for (int i = 0; i < c.have; ++i) c.pending[i] = buf[used + i];
  return true;
}

}  // namespace

int server_open(Server& s, const std::string& dir) {
  // Overwrites s without closing anything, so s must not hold an open server.
  s = Server{};
  s.dir = dir;
  s.lockFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.lockFd < 0) return SERVER_ERROR;
  // The lock goes with the last descriptor of this open folder, so a recorder that dies leaves
  // none behind.
  if (flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    server_forget(s);
    errno = e;
    return e == EWOULDBLOCK ? SERVER_BUSY : SERVER_ERROR;
  }
  std::string path = socket_path(dir);
  // Holding the lock does not prove that nobody serves here; a socket that still accepts must not
  // lose its file to the unlink below.
  if (socket_answers(dir, nullptr)) {
    server_forget(s);
    return SERVER_BUSY;
  }
  unlink(path.c_str());  // left behind by a recorder that died
  SocketAddr a;
  if (socket_addr_make(dir, a) != 0) {
    server_forget(s);
    return SERVER_ERROR;
  }
  s.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Created without access for others from the first moment; chmod for a wider umask.
  mode_t old = umask(0117);
  // bind creates the file with mode 0777 less the umask: 0777 & ~0117 = 0660. The umask belongs to
  // the whole process, so it is put back right after.
  bool ok = s.listenFd >= 0 && bind(s.listenFd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0;
  umask(old);
  socket_addr_release(a);
  ok = ok && chmod(path.c_str(), 0660) == 0 && listen(s.listenFd, 64) == 0;
  struct stat st {};
  if (ok && stat(path.c_str(), &st) == 0) {
    s.socketDev = st.st_dev;
    s.socketIno = st.st_ino;
  }
  if (!ok) {
    int e = errno;
    if (s.listenFd >= 0) unlink(path.c_str());
    server_forget(s);
    errno = e;
    return SERVER_ERROR;
  }
  return SERVER_OK;
}

// Works once per opened server, and after server_open, which would wipe the page fields. A failure
// leaves s as it was, so serving goes on without a page.
int server_publish(Server& s, const uint8_t* functions, int count) {
  if (count < 0 || count > PAGE_MAX_ANSWERS || s.page) {
    errno = EINVAL;
    return -1;
  }
  int fd = memfd_create("tirva-answers", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  void* p = MAP_FAILED;
  // Callers may map it only for reading, and it keeps its size (no SIGBUS in a caller).
  constexpr int SEALS = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL;
  // The order matters: the size must be set before F_SEAL_GROW forbids it, and our writable
  // mapping made before F_SEAL_FUTURE_WRITE, which spares existing mappings but refuses new ones.
  if (ftruncate(fd, sizeof(AnswerPage)) != 0 ||
      (p = mmap(nullptr, sizeof(AnswerPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) == MAP_FAILED ||
      fcntl(fd, F_ADD_SEALS, SEALS) != 0) {
    int e = errno;
    if (p != MAP_FAILED) munmap(p, sizeof(AnswerPage));
    close(fd);
    errno = e;
    return -1;
  }
  s.page = new (p) AnswerPage{};
  s.pageFd = fd;
  std::copy(functions, functions + count, s.published);
  s.publishedCount = count;
  return 0;
}

int server_wait(Server& s, int timeoutMs, ServerHandler fn, void* ctx) {
  // Kept in s so that pages written while requests are served name the same turn: at 1000 with a
  // timeout of 50, each says 1050.
  s.nextTurnMs = pc::clock_host_ms() + uint64_t(timeoutMs < 0 ? 0 : timeoutMs);  // the caller's next turn
  write_page(s, fn, ctx);
  pollfd pfd[1 + MAX_CLIENTS];
  int slot[1 + MAX_CLIENTS];
  int n = 0;
  // Entry 0 is the listener, so client entries start at 1 and slot[0] stays unset.
  pfd[n++] = {s.listenFd, POLLIN, 0};
  for (int i = 0; i < MAX_CLIENTS; ++i)
    if (s.clients[i].fd >= 0) {
      slot[n] = i;
      pfd[n++] = {s.clients[i].fd, POLLIN, 0};
    }
  int r = poll(pfd, nfds_t(n), timeoutMs < 0 ? 0 : timeoutMs);
  if (r < 0) return errno == EINTR ? -1 : 0;
  uint64_t now = pc::clock_host_ms();
  int served = 0;
  for (int k = 1; k < n; ++k) {
    if (!pfd[k].revents) continue;
    ServerClient& c = s.clients[slot[k]];
    if (c.fd != pfd[k].fd) continue;
    c.lastActiveMs = now;
    // A hang-up with data still unread also carries POLLIN, so those requests are read first; an
    // event without POLLIN ends the client.
    if (!(pfd[k].revents & POLLIN) || !serve_client(s, c, fn, ctx, served)) drop_client(c);
  }
  // Accepting comes last because it may evict a client, whose waiting requests have had their turn
  // by now.
  if (pfd[0].revents & POLLIN) accept_clients(s, now);
  return served;
}

// In a forked child this closes only the child's copies: the parent's connections and the folder
// lock live on. Fields go back to -1 or null, so a second call finds nothing to release.
void server_forget(Server& s) {
  for (ServerClient& c : s.clients) drop_client(c);
  if (s.page) munmap(s.page, sizeof(AnswerPage));
  if (s.pageFd >= 0) close(s.pageFd);
  s.page = nullptr;
  s.pageFd = -1;
  s.publishedCount = 0;
  if (s.listenFd >= 0) close(s.listenFd);
  if (s.lockFd >= 0) close(s.lockFd);
  s.listenFd = s.lockFd = -1;
}

void server_close(Server& s) {
  std::string path = socket_path(s.dir);
  struct stat st {};
  // Device and inode must match what server_open recorded, or the path now belongs to another
  // server's socket.
  if (s.listenFd >= 0 && stat(path.c_str(), &st) == 0 && st.st_dev == s.socketDev && st.st_ino == s.socketIno)
    unlink(path.c_str());
  server_forget(s);
}

int server_pid(const std::string& dir) {
  pid_t pid = 0;
  return socket_answers(dir, &pid) ? int(pid) : 0;
}

int server_lock_holder(const std::string& dir) {
  struct stat st {};
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return 0;
  FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return 0;
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10961826 0 EOF"; waiters carry "->" and are skipped.
  char line[256];
  int holder = 0;
  while (!holder && std::fgets(line, sizeof line, f)) {
    char kind[16], mode[16];
    int pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    // The sample line yields FLOCK, WRITE, 1234, then fe and 00 read as hex (254 and 0) and the
    // inode as decimal. On a waiter's line the words shift by one, %d meets WRITE, and the count
    // falls short of 6.
    if (std::sscanf(line, "%*d: %15s %*s %15s %d %x:%x:%llu", kind, mode, &pid, &maj, &min, &ino) != 6) continue;
    if (std::string(kind) == "FLOCK" && std::string(mode) == "WRITE" && maj == major(st.st_dev) &&
        min == minor(st.st_dev) && ino == st.st_ino && pid > 0)
      holder = pid;
  }
  std::fclose(f);
  return holder;
}

}  // namespace mux
