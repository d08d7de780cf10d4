// The whole state of the DOS layer, in one place, with its reset for tests.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos.h"
#include "pc/dos/dir_cache.h"
#include "pc/dos/printer_device.h"
#include "pc/dos/read_cache.h"

namespace dos {

struct Drive {
  bool present = false;
  std::string hostDir;  // no trailing '/' except for "/"
  bool removable = false;
  bool remote = false;
  std::vector<std::string> cwd;  // current directory, DOS names
};

enum class HandleKind : uint8_t { Free, File, StdIn, StdOut, Null, Printer };

struct Handle {
  HandleKind kind = HandleKind::Free;
  int fd = -1;
  uint8_t access = 0;  // OPEN_READ / OPEN_WRITE / OPEN_READWRITE
  uint8_t share = 0;   // SHARE_* bits
  int drive = -1;
  int64_t pos = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  bool toStderr = false;
  bool seekable = true;  // a regular file (positions kept here, pread/pwrite)
  // A file not yet published (dos_create_unpublished): the host path it takes (through a
  // symbolic link: the file the link names), the folder it lives in meanwhile, and the
  // hidden name it has where the host cannot keep a file without one ("" otherwise).
  bool unpublished = false;
  std::string publishHost;
  std::string unpublishedDir;
  std::string hiddenName;
  ReadCache cache;
  std::unique_ptr<PrinterStream> printer;
};

struct Search {
  uint32_t id = 0;
  std::vector<FindData> entries;
};

enum class ConsoleCharset : uint8_t { Unknown, Utf8, Iconv, Raw };

struct BiosPrinterPort {
  std::unique_ptr<PrinterStream> stream;
  bool failed = false;  // the target failed; bytes answer failStatus until the next init
  uint8_t failStatus = 0;
  uint32_t recent = 0;  // the last three bytes sent
};

struct DosState {
  bool initialised = false;
  std::array<Drive, 26> drives;
  int current = 2;
  std::vector<Handle> handles;
  std::vector<Search> searches;  // newest last
  uint32_t nextSearchId = 1;
  CritHandler crit = nullptr;
  bool inCrit = false;
  uint16_t lastError = 0;
  ExtError ext;
  DirCache dirs;
  ConsoleCharset charset = ConsoleCharset::Unknown;
  void* iconvDesc = nullptr;
  int printerTimeoutMs = 5000;
  std::string printTitle;  // of the next print jobs; empty: the program and the device
  BiosPrinterPort lpt1;
};

// The state, set up from the platform settings on first use. The pointer is constant-
// initialised, so a call from anywhere (even before main) finds the state or builds it.
extern DosState* g_dosState;
DosState& dos_state_setup();
inline DosState& dos_state() { return g_dosState ? *g_dosState : dos_state_setup(); }

// Records a failed call: the code and its 59h record. Returns -1 for tail calls.
int fail(uint16_t code, uint8_t locus = LOCUS_BLOCK);
Handle* handle_of(int h);  // nullptr (and error 6) for a handle that is not open

// An open file handle that may read, or nullptr (no error recorded): the fast path of 3Fh.
inline Handle* readable_file(int h) {
  DosState& s = dos_state();
  if (h < 0 || size_t(h) >= s.handles.size()) return nullptr;
  Handle& e = s.handles[size_t(h)];
  return e.kind == HandleKind::File && e.access != OPEN_WRITE ? &e : nullptr;
}

}  // namespace dos
