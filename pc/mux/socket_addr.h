// Address of the recorder's socket and the rule for whom the two ends trust.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>
#include <vector>

namespace mux {

// The socket path inside a folder ("" means the current folder).
std::string socket_path(const std::string& dir);

// A sockaddr_un for a path. A path too long for sun_path is reached through an open
// handle of its folder (/proc/self/fd/N/name), held in dirFd until socket_addr_release.
struct SocketAddr {
  sockaddr_un addr{};
  socklen_t len = 0;
  int dirFd = -1;
};
int socket_addr_make(const std::string& dir, SocketAddr& a);  // 0 or -1
void socket_addr_release(SocketAddr& a);

// Who runs a process: user, primary group and supplementary groups.
struct Credentials {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};
// A peer may talk to us when it runs as our user, is a member of our primary group, or we
// are members of its primary group: a recorder running as a service user lets in the
// operators of its group, and they trust it back.
bool peer_allowed(const Credentials& peer, const Credentials& own);
// The same rule applied to the peer of a connected socket (SO_PEERCRED).
bool peer_allowed_fd(int fd, pid_t* peerPid = nullptr);

}  // namespace mux
