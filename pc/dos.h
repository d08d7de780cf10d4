// DOS services (INT 21h and INT 24h) as the programs use them, over host folders.
//
// Fixed point of the design: drive mapping. Every DOS path names a drive letter,
// and each drive is a host folder taken from the platform settings (pc/platform_config.h);
// C: is the host root unless the settings say otherwise. Nothing above this layer
// touches host paths.
//
// Calls return what the DOS call returns: a handle, a count or 0 on success and -1
// on failure (carry set), with the DOS error code in dos_error() and the extended
// error information of function 59h in dos_ext_error().
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// DOS error codes (AX after a failed call; also 59h's code).
enum Error : uint16_t {
  ERR_NONE = 0,
  ERR_INVALID_FUNCTION = 1,
  ERR_FILE_NOT_FOUND = 2,
  ERR_PATH_NOT_FOUND = 3,
  ERR_TOO_MANY_FILES = 4,
  ERR_ACCESS_DENIED = 5,
  ERR_INVALID_HANDLE = 6,
  ERR_INVALID_ACCESS = 12,
  ERR_INVALID_DRIVE = 15,
  ERR_NOT_SAME_DEVICE = 17,
  ERR_NO_MORE_FILES = 18,
  ERR_WRITE_PROTECT = 19,
  ERR_NOT_READY = 21,
  ERR_WRITE_FAULT = 29,
  ERR_READ_FAULT = 30,
  ERR_GENERAL_FAILURE = 31,
  ERR_SHARING_VIOLATION = 32,
  ERR_DISK_FULL = 39,
  ERR_FAIL_ON_INT24 = 83,   // the critical-error handler answered fail (59h keeps the error itself)
  ERR_NEGATIVE_SEEK = 131,  // a seek before the start of the file (the position stays)
};

// 59h error class and locus values used here.
enum ErrorClass : uint8_t {
  CLASS_OUT_OF_RESOURCE = 1,
  CLASS_HARDWARE = 4,
  CLASS_SYSTEM = 5,
  CLASS_AUTH = 3,
  CLASS_APP_ERROR = 7,
  CLASS_NOT_FOUND = 8,
  CLASS_BAD_FORMAT = 9,
  CLASS_LOCKED = 10,
  CLASS_MEDIA = 11,
  CLASS_UNKNOWN = 13
};
enum ErrorLocus : uint8_t { LOCUS_UNKNOWN = 1, LOCUS_BLOCK = 2, LOCUS_NETWORK = 3, LOCUS_SERIAL = 4, LOCUS_MEMORY = 5 };

struct ExtError {
  uint16_t code = 0;     // AX
  uint8_t errClass = 0;  // BH
  uint8_t action = 0;    // BL
  uint8_t locus = 0;     // CH
};

uint16_t dos_error();      // code of the last failed call
ExtError dos_ext_error();  // INT 21h AH=59h, BX=0

// Open access byte (3Dh AL): bits 0-2 access, bits 4-6 sharing.
enum : uint8_t {
  OPEN_READ = 0x00,
  OPEN_WRITE = 0x01,
  OPEN_READWRITE = 0x02,
  SHARE_COMPAT = 0x00,
  SHARE_DENY_ALL = 0x10,
  SHARE_DENY_WRITE = 0x20,
  SHARE_DENY_READ = 0x30,
  SHARE_DENY_NONE = 0x40,
};

// File attribute bits.
enum : uint8_t {
  ATTR_READONLY = 0x01,
  ATTR_HIDDEN = 0x02,
  ATTR_SYSTEM = 0x04,
  ATTR_VOLUME = 0x08,
  ATTR_DIRECTORY = 0x10,
  ATTR_ARCHIVE = 0x20
};

// Handles 0-4 are stdin, stdout, stderr, stdaux, stdprn; files get 5 and up.
// Writing to 1 or 2 prints on the console in the user's locale.
// Paths are DOS paths ("C:\LOG\D\20240131.FRQ", relative ones against the current
// directory of their drive) or host paths ("/tmp/x/..."). Names are found in any case and
// by their 8.3 aliases; a created file keeps the case it was given. PRN, LPT1, NUL and CON
// name devices in any existing folder, with or without colon or extension.
// Sharing modes are checked among this program's own handles; other programs (the
// recorder appending to a day file) are never blocked.
// Create keeps only the read-only attribute (as a file without write permission).
// A write that the disk cannot hold returns fewer bytes and no error, as on DOS; a
// write of 0 bytes sets the file's length to the position.
int dos_open(const char* path, uint8_t access);              // 3Dh -> handle or -1
int dos_create(const char* path, uint16_t attr);             // 3Ch -> handle or -1 (truncates)
int dos_close(int handle);                                   // 3Eh -> 0 or -1
int32_t dos_read(int handle, void* buf, uint32_t n);         // 3Fh -> bytes read or -1
int32_t dos_write(int handle, const void* buf, uint32_t n);  // 40h -> bytes written or -1
enum : uint8_t { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
int64_t dos_seek(int handle, int32_t offset, uint8_t whence);  // 42h -> new position or -1 (131 before the start)
int64_t dos_file_length(int handle);                           // current host length without moving, or -1
int dos_delete(const char* path);                              // 41h -> 0 or -1
int dos_rename(const char* from, const char* to);              // 56h -> 0 or -1
bool dos_is_device(int handle);                                // IOCTL 4400h bit 7
// Beyond DOS: a file that nobody sees until it is published, for writing a whole file
// under its final name in one step. Made for path, in path's folder (read and write);
// where the host cannot keep a nameless file it has a hidden name, which closing it
// without publishing removes. A writer killed before publishing leaves the old file.
int dos_create_unpublished(const char* path);  // -> handle or -1
// Gives the handle's file its path, replacing a file of that name in one step (a
// read-only file or a folder there is refused: error 5). The file keeps the permissions
// of the one it replaces; in a host folder shared with its group (set-group-ID) the group
// may read it whatever the writer's umask. The handle stays open. 0 or -1.
int dos_publish(int handle);

// Find first / find next (4Eh / 4Fh). A search is a snapshot taken at find-first; a
// FindData holds one search, as the DTA does (find-first on it ends the one it held).
// Wildcards follow DOS: "2024*" matches only names without an extension. Hidden (host
// dot-files), system and directory entries come only when attrMask has their bit;
// attrMask 08h alone gives the volume label. Nothing found: error 2 at find-first,
// 18 at find-next.
struct FindData {
  uint8_t attr = 0;
  uint16_t time = 0;  // DOS time: hours<<11 | minutes<<5 | seconds/2
  uint16_t date = 0;  // DOS date: (year-1980)<<9 | month<<5 | day
  uint32_t size = 0;
  char name[13] = {};  // 8.3 name in capitals, NUL-terminated
  // Private to the layer: which snapshot and where in it.
  uint32_t searchId = 0;
  uint32_t next = 0;
};
int dos_find_first(const char* pattern, uint16_t attrMask, FindData* fd);  // 0 or -1
int dos_find_next(FindData* fd);                                           // 0 or -1

// Drives: 0 = A, 1 = B, 2 = C ... for get/set; 1 = A for the IOCTL and cwd calls (0 = current).
int dos_get_drive();                            // 19h
int dos_set_drive(int drive);                   // 0Eh -> number of logical drives
int dos_get_cwd(int drive, char* buf);          // 47h: 64-byte buffer, no drive, no leading '\'; 0 or -1
int dos_chdir(const char* path);                // 3Bh -> 0 or -1
int dos_ioctl_removable(int drive);             // 4408h -> 0 removable, 1 fixed, -1 error
int dos_ioctl_remote(int drive, uint16_t* dx);  // 4409h -> 0 and DX (bit 12 remote) or -1
int dos_ioctl_drive_map(int drive);             // 440Eh -> 0 (single letter) or the drive number, -1 error
bool dos_drive_exists(int drive);               // 1 = A

struct Date {
  uint16_t year;
  uint8_t month, day, dayOfWeek;
};
struct Time {
  uint8_t hour, minute, second, hundredths;
};
Date dos_get_date();  // 2Ah
Time dos_get_time();  // 2Ch

// Console output (AH=02h): a code page 866 byte, shown in the user's locale.
void dos_putc(char c);

// Full DOS path of a host path ("/tmp/x/2024*" -> "C:\TMP\X\2024*"); the same for a DOS path.
std::string dos_path_from_host(const std::string& hostPath);
// Host path of a DOS path, resolving case and short aliases; false when a folder on the way is missing.
bool dos_host_path(const char* dosPath, std::string* hostPath);
// DOS path of the running program (what DOS gives as the first command-line word).
std::string dos_program_path();
// The title of the print jobs that follow, as the spooler lists them (UTF-8); until one is
// given, the program's name and the device.
void dos_print_title(const std::string& utf8);

// Runs a program with an argument vector and waits (what COMSPEC /c did). -1 if it could not start.
// argv is NULL-terminated and starts with the program's name (as execv takes it); the
// child runs in the current directory of the current drive.
int dos_exec(const char* programDosPath, const char* const* argv);
// The same with the program's standard output and error in *output, in code page 866
// (the first DOS_EXEC_OUTPUT_MAX bytes), instead of on the screen, and nothing on its
// standard input: a full-screen program keeps its screen while the other one runs.
constexpr size_t DOS_EXEC_OUTPUT_MAX = 16384;
int dos_exec_capture(const char* programDosPath, const char* const* argv, std::string* output);

// Fixed point of the design: the critical-error hook (INT 24h).
// The layer calls the installed handler when a host I/O error is of the kind DOS
// raised a critical error for, and acts on its answer: retry repeats the host call,
// fail (and ignore, which is never offered) fails the DOS call with error 83 while
// 59h keeps the error itself (19 + code) and its locus (2 disk, 4 PRN/LPT1); abort
// ends the program through dos_exit(2). Host errors: read-only file system -> 0,
// missing medium or device, a removable drive without its folder, a printer that
// cannot be reached or takes nothing within its time-out -> 2, printer out of paper
// -> 9, I/O error -> 10 / 11, other host failures -> 12. A full disk is not critical.
struct CritError {
  uint8_t code;  // DI low byte: 0 write protect, 2 not ready, 9 out of paper, 10 write fault, 11 read fault, 12 general
  uint8_t flags;       // AH: bit 0 write, bit 3 fail allowed, bit 4 retry allowed, bit 5 ignore allowed
  uint8_t drive;       // AL: 0 = A (block devices)
  bool isDevice;       // character device (AH bit 7 of the real call)
  char deviceName[8];  // device driver header bytes 10..17, blank padded
};
enum CritAnswer : int { CRIT_IGNORE = 0, CRIT_RETRY = 1, CRIT_ABORT = 2, CRIT_FAIL = 3 };
using CritHandler = int (*)(const CritError&);
void dos_set_crit_handler(CritHandler h);  // nullptr: DOS default (fail)
CritHandler dos_crit_handler();

// Programs end through this (exit status); an abort answer of the handler uses it too.
[[noreturn]] void dos_exit(int status);

// Resets the whole DOS state for tests: closes handles, forgets searches and the handler,
// and reloads the drive table from the platform settings.
void dos_reset();

}  // namespace dos
