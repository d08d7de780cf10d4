/*
 * Turns a host errno into the DOS error code, critical-error code, class and action that a failed
 * call reports. classify_host_error tries the plain table first, then the disk-full list, and
 * treats whatever is left as a critical error. Plain codes take their class and action from
 * ext_class_of, and no state is kept between calls.
 */
#include "pc/dos/host_errors.h"

#include <cerrno>

#include "pc/dos.h"

namespace dos {
namespace {

enum : uint8_t { ACT_RETRY = 1, ACT_ABORT_CLEANUP = 4, ACT_USER_FIX = 3, ACT_RETRY_AFTER_FIX = 7 };

struct PlainError {
  int err;
  uint16_t code;
};
// An errno listed here gets CRIT_NONE and never reaches the critical-error branch below.
constexpr PlainError PLAIN[] = {
    {ENOENT, ERR_FILE_NOT_FOUND},     {ENOTDIR, ERR_PATH_NOT_FOUND}, {ENAMETOOLONG, ERR_PATH_NOT_FOUND},
    {ELOOP, ERR_PATH_NOT_FOUND},      {EACCES, ERR_ACCESS_DENIED},   {EPERM, ERR_ACCESS_DENIED},
    {EISDIR, ERR_ACCESS_DENIED},      {EEXIST, ERR_ACCESS_DENIED},   {ENOTEMPTY, ERR_ACCESS_DENIED},
    {EBUSY, ERR_ACCESS_DENIED},       {EXDEV, ERR_ACCESS_DENIED},    {EINVAL, ERR_ACCESS_DENIED},
    {EMFILE, ERR_TOO_MANY_FILES},     {ENFILE, ERR_TOO_MANY_FILES},  {EBADF, ERR_INVALID_HANDLE},
    {ETXTBSY, ERR_SHARING_VIOLATION},
};
constexpr int FULL[] = {ENOSPC, EDQUOT, EFBIG};
// Media that is not there or not answering: "not ready".
constexpr int NOT_READY[] = {ENXIO,        ENODEV,   ENOMEDIUM,   ESTALE,    ENOTCONN,     EHOSTDOWN,
                             EHOSTUNREACH, ENETDOWN, ENETUNREACH, ETIMEDOUT, ECONNREFUSED, ECONNRESET};

}  // namespace

ExtErrorClass ext_class_of(uint16_t code) {
  switch (code) {
    case ERR_FILE_NOT_FOUND:
    case ERR_PATH_NOT_FOUND:
    case ERR_NO_MORE_FILES:
    case ERR_INVALID_DRIVE: return {CLASS_NOT_FOUND, ACT_USER_FIX};
    case ERR_ACCESS_DENIED: return {CLASS_AUTH, ACT_USER_FIX};
    case ERR_TOO_MANY_FILES: return {CLASS_OUT_OF_RESOURCE, ACT_ABORT_CLEANUP};
    case ERR_SHARING_VIOLATION: return {CLASS_LOCKED, ACT_RETRY};
    case ERR_DISK_FULL: return {CLASS_OUT_OF_RESOURCE, ACT_ABORT_CLEANUP};
    case ERR_INVALID_HANDLE:
    case ERR_INVALID_FUNCTION:
    case ERR_INVALID_ACCESS: return {CLASS_APP_ERROR, ACT_ABORT_CLEANUP};
    default: return {CLASS_UNKNOWN, ACT_ABORT_CLEANUP};
  }
}

HostErrorKind classify_host_error(int err, bool writing) {
  for (const PlainError& p : PLAIN)
    if (p.err == err) {
      ExtErrorClass c = ext_class_of(p.code);
      return {p.code, CRIT_NONE, c.errClass, c.action, false};
    }
  // Only a write sets shortWrite, on which write_file stops and returns the bytes done so far.
  for (int e : FULL)
    if (e == err) return {ERR_DISK_FULL, CRIT_NONE, CLASS_OUT_OF_RESOURCE, ACT_ABORT_CLEANUP, writing};
  // An errno found in no list keeps these defaults, so an unknown failure is still critical.
  int8_t crit = CRIT_GENERAL;
  uint8_t cls = CLASS_HARDWARE;
  if (err == EROFS) {
    crit = CRIT_WRITE_PROTECT;
    cls = CLASS_MEDIA;
  } else if (err == EIO) {
    crit = writing ? CRIT_WRITE_FAULT : CRIT_READ_FAULT;
  } else {
    for (int e : NOT_READY)
      if (e == err) crit = CRIT_NOT_READY;
  }
  // DOS numbers these errors in critical-code order: EIO gives 19 + 10 = 29 on a write, 19 + 11 =
  // 30 on a read.
  return {uint16_t(ERR_WRITE_PROTECT + crit), crit, cls, ACT_RETRY_AFTER_FIX, false};
}

}  // namespace dos
