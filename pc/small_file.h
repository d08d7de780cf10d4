// Reading a small settings file of the host (tirva.cfg, a font) without being stalled or
// swamped by what stands under its name: a FIFO, a device or a huge file is refused at
// once instead of blocking the program's start or filling its memory.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

enum : int {
  SMALL_FILE_OK = 0,
  SMALL_FILE_MISSING = -1,      // no such file
  SMALL_FILE_NOT_REGULAR = -2,  // a folder, FIFO, socket or device
  SMALL_FILE_TOO_BIG = -3,
  SMALL_FILE_UNREADABLE = -4,  // open or read failed otherwise (errno says why)
};

// Reads the whole file at hostPath into *out when it is a regular file of at most
// maxBytes; one of the codes above.
int small_file_read(const std::string& hostPath, size_t maxBytes, std::string* out);
// Opens hostPath for reading when it is a regular file of at most maxBytes: the
// descriptor (the caller closes it), or one of the negative codes above.
int small_file_open(const std::string& hostPath, size_t maxBytes);
// The code as words for a message ("not a regular file", "Permission denied", ...).
std::string small_file_problem(int code, int savedErrno);

}  // namespace pc
