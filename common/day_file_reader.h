// Sequential reader of a day file through the DOS layer: large block reads, whole
// records handed out from the block, no allocation. A trailing part of a record is
// never handed out; if the file grows later, the next call picks up from there.
#pragma once

#include <cstdint>

#include "common/freq_record.h"

struct DayFileReader {
  static constexpr uint32_t BLOCK_RECORDS = 16384;
  static constexpr uint32_t BLOCK_BYTES = BLOCK_RECORDS * sizeof(FreqRecord);

  int handle = -1;
  bool ownsHandle = false;
  uint32_t head = 0;       // next unread byte in buf
  uint32_t valid = 0;      // bytes of buf that hold file data
  uint64_t nextIndex = 0;  // file index of the next record handed out
  alignas(8) uint8_t buf[BLOCK_BYTES];
};

// Opens a day file read-only (access byte of dos_open, e.g. OPEN_READ | SHARE_DENY_NONE).
// 0, or -1 with the DOS error in dos::dos_error().
int day_reader_open(DayFileReader* r, const char* dosPath, uint8_t access);
// Reads from a handle the caller opened and will close (the reader does not close it).
void day_reader_attach(DayFileReader* r, int handle);
// Next record into *rec: 1, 0 at the end of the whole records, -1 on a read error.
int day_reader_next_refill(DayFileReader* r, FreqRecord* rec);
inline int day_reader_next(DayFileReader* r, FreqRecord* rec) {
  if (r->valid - r->head < sizeof(FreqRecord)) return day_reader_next_refill(r, rec);
  *rec = freq_record_from_bytes(r->buf + r->head);
  r->head += sizeof(FreqRecord);
  ++r->nextIndex;
  return 1;
}
// Next run of whole records, left in their disk form (6 bytes each, decode them with
// freq_record_from_bytes): count of records at *recs, 0 at the end, -1 on a read error.
// The bytes stay valid until the next call.
int32_t day_reader_next_block(DayFileReader* r, const uint8_t** recs);
// Moves to record k (0 = the start). 0 or -1.
int day_reader_seek_record(DayFileReader* r, uint32_t k);
// Moves the handle to a byte offset of any size (the DOS call takes 31 bits): every
// reader of a day file reaches the same records. 0 or -1.
int day_file_seek(int handle, uint64_t offset);
// Number of whole records in the file now (length / 6), or -1.
int64_t day_reader_record_count(const DayFileReader* r);
// Closes the file if the reader opened it; 0 or -1. Safe to call twice.
int day_reader_close(DayFileReader* r);
