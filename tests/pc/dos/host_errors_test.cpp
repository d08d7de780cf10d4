/*
 * Runs a table of host errno values through classify_host_error and compares the three parts of
 * each answer: the DOS error, the critical-error code and the short-write flag. The call depends
 * only on the errno and on whether the host was being written to.
 */
#include "pc/dos/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "pc/dos.h"

namespace {

TEST(HostErrors, MapsErrnoToWhatDosReported) {
  struct Case {
    int err;
    // Direction of the failed operation. It decides the result for EIO, which becomes a write
    // fault when true and a read fault when false.
    bool writing;
    uint16_t code;
    // CRIT_NONE marks errors that are only returned to the caller, such as a missing file.
    int crit;
    bool shortWrite;
  };
  const Case cases[] = {
      {ENOENT, false, dos::ERR_FILE_NOT_FOUND, dos::CRIT_NONE, false},
      {ENOTDIR, false, dos::ERR_PATH_NOT_FOUND, dos::CRIT_NONE, false},
      {EACCES, true, dos::ERR_ACCESS_DENIED, dos::CRIT_NONE, false},
      {EMFILE, false, dos::ERR_TOO_MANY_FILES, dos::CRIT_NONE, false},
      {EBADF, false, dos::ERR_INVALID_HANDLE, dos::CRIT_NONE, false},
      {ENOSPC, true, dos::ERR_DISK_FULL, dos::CRIT_NONE, true},  // a short write, not a critical error
      {EDQUOT, true, dos::ERR_DISK_FULL, dos::CRIT_NONE, true},
      {EROFS, true, dos::ERR_WRITE_PROTECT, dos::CRIT_WRITE_PROTECT, false},
      {ENXIO, false, dos::ERR_NOT_READY, dos::CRIT_NOT_READY, false},
      {ENODEV, false, dos::ERR_NOT_READY, dos::CRIT_NOT_READY, false},
      {ENOMEDIUM, false, dos::ERR_NOT_READY, dos::CRIT_NOT_READY, false},
      {EIO, true, dos::ERR_WRITE_FAULT, dos::CRIT_WRITE_FAULT, false},
      {EIO, false, dos::ERR_READ_FAULT, dos::CRIT_READ_FAULT, false},
      {EOVERFLOW, false, dos::ERR_GENERAL_FAILURE, dos::CRIT_GENERAL, false},
  };
  for (const Case& c : cases) {
    dos::HostErrorKind k = dos::classify_host_error(c.err, c.writing);
    // The message holds only the errno, so a failure in either EIO row prints the same number; the
    // expected code tells them apart.
    EXPECT_EQ(k.dosError, c.code) << c.err;
    EXPECT_EQ(k.critCode, c.crit) << c.err;
    EXPECT_EQ(k.shortWrite, c.shortWrite) << c.err;
  }
}

}  // namespace
