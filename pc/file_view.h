// Read-only views of whole files (day files) that are mapped piece by piece rather than
// copied, for readers that summarise many files at once on worker threads.
//
// Opening names the file by its DOS path and belongs to the calling thread (it uses the
// folder listings of the DOS layer). Scanning and closing may happen on any thread. None
// of these calls records a DOS error or raises a critical error: a file that cannot be
// viewed is simply not there for the reader.
#pragma once

#include <cstdint>

namespace pc {

struct FileView {
  int fd = -1;        // the host file, -1 when closed
  uint64_t size = 0;  // its length at opening (bytes appended later are not in the view)
};

enum FileViewResult : int {
  VIEW_OK = 0,
  VIEW_FAILED = -1,  // missing, not a plain file, unreadable
  VIEW_SHRUNK = -2,  // the file lost bytes during a scan; the view now has what is left
};

// Opens the plain file at dosPath. VIEW_OK, or VIEW_FAILED with *v closed.
int file_view_open(const char* dosPath, FileView* v);

// Hands the view to scan(ctx, bytes, size) in pieces, in order, each piece mapped only
// while it is scanned (so memory stays small whatever the length of the file). Every
// piece but the last holds a whole number of units of unitBytes; the last one may end in
// a part of a unit. Nothing is handed over for an empty file.
// When another program cuts the file short meanwhile, the scan is broken off where it
// touched the missing bytes, the view takes the new length and VIEW_SHRUNK comes back:
// what the scan gathered is incomplete, and the caller may start it over. The scan must
// not take locks or own resources that a break-off would leave behind.
int file_view_scan(FileView* v, uint32_t unitBytes, void (*scan)(void* ctx, const uint8_t* bytes, uint64_t size),
                   void* ctx);

// Releases the view; safe to call twice.
void file_view_close(FileView* v);

}  // namespace pc
