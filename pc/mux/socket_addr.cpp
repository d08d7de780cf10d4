/*
 * Builds the socket's address and decides whether a peer may use the link. Both ends use these
 * functions, so they reach the same file and apply the same rule to each other. A SocketAddr has
 * to stay unreleased until connect or bind has returned, since its path may run through dirFd.
 */
#include "pc/mux/socket_addr.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "pc/mux.h"

namespace mux {

std::string socket_path(const std::string& dir) {
  if (dir.empty()) return SOCKET_NAME;
  std::string p = dir;
  if (p.back() != '/') p += '/';
  return p + SOCKET_NAME;
}

int socket_addr_make(const std::string& dir, SocketAddr& a) {
  a = SocketAddr{};
  a.addr.sun_family = AF_UNIX;
  std::string path = socket_path(dir);
  // The closing NUL has to fit too: with the 108 bytes Linux gives sun_path, 107 characters is the
  // longest path used directly.
  if (path.size() >= sizeof a.addr.sun_path) {
    // Installation folders deeper than sun_path allows still work through the folder handle.
    a.dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (a.dirFd < 0) return -1;
    char alt[64];
    std::snprintf(alt, sizeof alt, "/proc/self/fd/%d/%s", a.dirFd, SOCKET_NAME);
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

namespace {

bool member_of(gid_t group, const Credentials& who) {
  return who.gid == group || std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

// The peer's supplementary groups as the kernel took them at connect (SO_PEERGROUPS).
std::vector<gid_t> peer_groups(int fd) {
  std::vector<gid_t> groups(64);
  for (;;) {
    socklen_t n = socklen_t(groups.size() * sizeof(gid_t));
    if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &n) == 0) {
      groups.resize(n / sizeof(gid_t));
      return groups;
    }
    // ERANGE with a larger n tells the room needed, and the call is repeated. Any other failure
    // yields no groups, leaving the user and primary groups to decide.
    if (errno != ERANGE || n <= groups.size() * sizeof(gid_t)) return {};
    groups.resize(n / sizeof(gid_t));
  }
}

Credentials own_credentials() {
  Credentials own{geteuid(), getegid(), {}};
  int n = getgroups(0, nullptr);
  if (n > 0) {
    own.groups.resize(size_t(n));
    n = getgroups(n, own.groups.data());
    // If the second getgroups fails, the list becomes empty instead of keeping zero entries, which
    // would read as membership of group 0.
    own.groups.resize(n > 0 ? size_t(n) : 0);
  }
  return own;
}

}  // namespace

bool peer_allowed(const Credentials& peer, const Credentials& own) {
  return peer.uid == own.uid || member_of(own.gid, peer) || member_of(peer.gid, own);
}

bool peer_allowed_fd(int fd, pid_t* peerPid) {
  ucred c{};
  socklen_t n = sizeof c;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &n) != 0 || n != sizeof c) return false;
  if (peerPid) *peerPid = c.pid;
  return peer_allowed(Credentials{c.uid, c.gid, peer_groups(fd)}, own_credentials());
}

}  // namespace mux
