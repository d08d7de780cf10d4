/*
 * Opens and reads a host file only if it is regular and within a size limit. The checks use the
 * open descriptor, so they apply to the very file that is read, even if its name is moved
 * meanwhile. On failure errno is kept for the message.
 */
#include "pc/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

int small_file_open(const std::string& hostPath, size_t maxBytes) {
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  int fd;
  do fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  // ENOTDIR means a folder part of the path is not a folder, so the file cannot exist either.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? SMALL_FILE_MISSING : SMALL_FILE_UNREADABLE;
  struct stat st;
  int code = 0;
  if (fstat(fd, &st) != 0)
    code = SMALL_FILE_UNREADABLE;
  else if (!S_ISREG(st.st_mode))
    code = SMALL_FILE_NOT_REGULAR;
  else if (uint64_t(st.st_size) > maxBytes)
    code = SMALL_FILE_TOO_BIG;
  if (code != 0) {
    // close may overwrite errno.
    int saved = errno;
    close(fd);
    errno = saved;
    return code;
  }
  // Only the open had to be non-blocking.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int small_file_read(const std::string& hostPath, size_t maxBytes, std::string* out) {
  out->clear();
  int fd = small_file_open(hostPath, maxBytes);
  // Codes are negative and descriptors are not, so the sign tells them apart.
  if (fd < 0) return fd;
  char buf[4096];
  int code = SMALL_FILE_OK;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = SMALL_FILE_UNREADABLE;
    if (n <= 0) break;
    out->append(buf, size_t(n));
    if (out->size() > maxBytes) {  // it grew while being read
      code = SMALL_FILE_TOO_BIG;
      break;
    }
  }
  int saved = errno;
  close(fd);
  errno = saved;
  // A failure part way through leaves no partial text behind.
  if (code != SMALL_FILE_OK) out->clear();
  return code;
}

std::string small_file_problem(int code, int savedErrno) {
  switch (code) {
    case SMALL_FILE_OK: return "";
    case SMALL_FILE_MISSING: return "no such file";
    case SMALL_FILE_NOT_REGULAR: return "not a regular file";
    case SMALL_FILE_TOO_BIG: return "too big for a settings file";
    default: return std::strerror(savedErrno);
  }
}

}  // namespace pc
