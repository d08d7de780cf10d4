/*
 * Finds out within a time limit whether an X server responds, by parsing a display name,
 * connecting and sending the protocol's opening. x_display_answers fixes one deadline on the
 * monotonic clock and hands it down through the connect functions to wait_for, so the connection
 * attempts and the wait for the reply draw on the same budget. The timedOut flag travels back up
 * beside the descriptor, because -1 alone cannot tell a silent server from an unreachable one.
 * Sockets are non-blocking, so waiting on them happens in poll.
 */
#include "pc/gfx/x_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gfx {

namespace {

constexpr int X_TCP_PORT_BASE = 6000;
// Keeps the TCP port within 16 bits: display 59535 gives port 65535, the highest accepted.
constexpr int MAX_DISPLAY_NUMBER = 65535 - X_TCP_PORT_BASE;
constexpr const char* LOCAL_SOCKET_FOLDER = "/tmp/.X11-unix/X";
// The connection set-up of the X protocol 11.0, little-endian, without authorisation.
constexpr uint8_t SETUP_REQUEST[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Waits for events on fd until the deadline; false when it passed.
bool wait_for(int fd, short events, int64_t deadline) {
  // The time left is worked out again on each pass, so a signal that interrupts poll does not
  // start the wait anew.
  for (;;) {
    int64_t left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, int(left));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A connected socket, or -1; *timedOut when the deadline passed while connecting.
int connect_by(int family, const sockaddr* addr, socklen_t len, int64_t deadline, bool* timedOut) {
  int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, addr, len) == 0) return fd;
  if (errno == EINPROGRESS || errno == EAGAIN) {
    if (!wait_for(fd, POLLOUT, deadline)) {
      *timedOut = true;
      close(fd);
      return -1;
    }
    // POLLOUT only says that the attempt has ended, and poll also returns on errors; SO_ERROR
    // tells whether it succeeded.
    int err = 0;
    socklen_t n = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) == 0 && err == 0) return fd;
  }
  close(fd);
  return -1;
}

int connect_local(const std::string& path, int64_t deadline, bool* timedOut) {
  for (bool abstract : {true, false}) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    size_t at = abstract ? 1 : 0;  // the abstract name starts with a NUL
    if (path.size() + at >= sizeof a.sun_path) return -1;
    std::memcpy(a.sun_path + at, path.data(), path.size());
    // An abstract name is bounded by its length alone, while a path counts its closing NUL. For
    // the 17 characters of /tmp/.X11-unix/X0 both forms add 18 bytes to the offset of sun_path.
    auto len = socklen_t(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
    int fd = connect_by(AF_UNIX, reinterpret_cast<sockaddr*>(&a), len, deadline, timedOut);
    if (fd >= 0 || *timedOut) return fd;
  }
  return -1;
}

int connect_tcp(const std::string& host, int port, int64_t deadline, bool* timedOut) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // The addresses share one deadline: the loop stops at the first connection or once the time has
  // run out.
  for (addrinfo* a = found; a && fd < 0 && !*timedOut; a = a->ai_next)
    fd = connect_by(a->ai_family, a->ai_addr, a->ai_addrlen, deadline, timedOut);
  freeaddrinfo(found);
  return fd;
}

}  // namespace

// For tcp/[::1]:1.0 the protocol is cut off at the slash, the last colon separates host from
// number, the .0 is ignored and the brackets go, giving host ::1 and port 6001. *out is written
// only on success.
bool x_display_address(const char* display, XDisplayAddress* out) {
  if (!display || !*display || display[0] == '/') return false;
  std::string name = display;
  std::string protocol;
  size_t slash = name.find('/');
  if (slash != std::string::npos) {
    protocol = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  size_t colon = name.rfind(':');
  if (colon == std::string::npos || (colon > 0 && name[colon - 1] == ':')) return false;  // DECnet's "::"
  std::string host = name.substr(0, colon);
  const char* digits = name.c_str() + colon + 1;
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(digits, &end, 10);
  if (end == digits || (*end && *end != '.') || errno || number < 0 || number > MAX_DISPLAY_NUMBER) return false;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  XDisplayAddress a;
  if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
    a.socketPath = LOCAL_SOCKET_FOLDER + std::to_string(number);
  } else if (protocol.empty() || protocol == "tcp" || protocol == "inet" || protocol == "inet6") {
    a.local = false;
    a.host = host.empty() ? "localhost" : host;
    a.port = X_TCP_PORT_BASE + int(number);
  } else {
    return false;
  }
  *out = a;
  return true;
}

XAnswer x_display_answers(const char* display, int timeoutMs) {
  XDisplayAddress a;
  if (!x_display_address(display, &a)) return XAnswer::Unknown;
  const int64_t deadline = now_ms() + timeoutMs;
  bool timedOut = false;
  Fd s;
  s.fd = a.local ? connect_local(a.socketPath, deadline, &timedOut) : connect_tcp(a.host, a.port, deadline, &timedOut);
  if (s.fd < 0) return timedOut ? XAnswer::Silent : XAnswer::Unknown;
  // MSG_NOSIGNAL turns a connection the server has already closed into an error return instead of
  // SIGPIPE.
  if (send(s.fd, SETUP_REQUEST, sizeof SETUP_REQUEST, MSG_NOSIGNAL) != ssize_t(sizeof SETUP_REQUEST))
    return XAnswer::Unknown;
  return wait_for(s.fd, POLLIN, deadline) ? XAnswer::Answers : XAnswer::Silent;
}

}  // namespace gfx
