#include "pc/mux/socket_addr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "pc/mux.h"

namespace mux {

std::string socket_path(const std::string& dir) {
  if (dir.empty()) return kSocketName;
  std::string p = dir;
  if (p.back() != '/') p += '/';
  return p + kSocketName;
}

int socket_addr_make(const std::string& dir, SocketAddr& a) {
  a = SocketAddr{};
  a.addr.sun_family = AF_UNIX;
  std::string path = socket_path(dir);
  if (path.size() >= sizeof a.addr.sun_path) {
    // Installation folders deeper than sun_path allows still work through the folder handle.
    a.dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (a.dirFd < 0) return -1;
    char alt[64];
    std::snprintf(alt, sizeof alt, "/proc/self/fd/%d/%s", a.dirFd, kSocketName);
    path = alt;
  }
  std::memcpy(a.addr.sun_path, path.c_str(), path.size() + 1);
  a.len = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return 0;
}

void socket_addr_release(SocketAddr& a) {
  if (a.dirFd >= 0) close(a.dirFd);
  a.dirFd = -1;
}

bool peer_allowed(uid_t peerUid, gid_t peerGid, uid_t ownUid, gid_t ownGid) {
  return peerUid == ownUid || peerGid == ownGid;
}

bool peer_allowed_fd(int fd, pid_t* peerPid) {
  ucred c{};
  socklen_t n = sizeof c;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &n) != 0 || n != sizeof c) return false;
  if (peerPid) *peerPid = c.pid;
  return peer_allowed(c.uid, c.gid, geteuid(), getegid());
}

}  // namespace mux
