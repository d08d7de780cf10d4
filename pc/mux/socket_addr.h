// Address of the recorder's socket and the rule for whom the two ends trust.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <string>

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

// A peer may talk to us when it runs as our user or in our group.
bool peer_allowed(uid_t peerUid, gid_t peerGid, uid_t ownUid, gid_t ownGid);
// The same rule applied to the peer of a connected socket (SO_PEERCRED).
bool peer_allowed_fd(int fd, pid_t* peerPid = nullptr);

}  // namespace mux
