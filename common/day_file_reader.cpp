/*
 * Hands out the 6-byte records of a day file from a block buffer in which head and valid bound the
 * unread bytes. Both ways of reading, one record or a whole run, call refill once less than a
 * record is left, and move head and nextIndex forward together. A reader must be opened or
 * attached before it reads or seeks.
 */
#include "common/day_file_reader.h"

#include <cstring>

#include "pc/dos.h"

namespace {

constexpr uint32_t REC = sizeof(FreqRecord);

// Keeps the unread tail (less than a record) at the front and fills the rest.
// Returns the whole records now available from head, or -1.
int32_t refill(DayFileReader* r) {
  uint32_t tail = r->valid - r->head;
  if (tail > 0 && r->head > 0) std::memmove(r->buf, r->buf + r->head, tail);
  r->head = 0;
  r->valid = tail;
  // A read may bring fewer bytes than asked for, so it repeats until one record is whole.
  while (r->valid < REC) {
    int32_t got = dos::dos_read(r->handle, r->buf + r->valid, DayFileReader::BLOCK_BYTES - r->valid);
    if (got < 0) return -1;
    // The partial record stays counted in valid, so a later call completes it if the file has
    // grown.
    if (got == 0) return 0;
    r->valid += uint32_t(got);
  }
  return int32_t(r->valid / REC);
}

}  // namespace

int day_reader_open(DayFileReader* r, const char* dosPath, uint8_t access) {
  int h = dos::dos_open(dosPath, access);
  if (h < 0) return -1;
  day_reader_attach(r, h);
  r->ownsHandle = true;
  return 0;
}

void day_reader_attach(DayFileReader* r, int handle) {
  r->handle = handle;
  r->ownsHandle = false;
  r->head = r->valid = 0;
  r->nextIndex = 0;
}

int32_t day_reader_next_block(DayFileReader* r, const uint8_t** recs) {
  uint32_t avail = (r->valid - r->head) / REC;
  if (avail == 0) {
    int32_t n = refill(r);
    if (n <= 0) return n;
    avail = uint32_t(n);
  }
  *recs = r->buf + r->head;
  // With 100 unread bytes, 16 records go out, head moves by 96 and 4 bytes wait for refill.
  r->head += avail * REC;
  r->nextIndex += avail;
  return int32_t(avail);
}

int day_reader_next_refill(DayFileReader* r, FreqRecord* rec) {
  if (r->valid - r->head < REC) {
    int32_t n = refill(r);
    if (n <= 0) return n;
  }
  *rec = freq_record_from_bytes(r->buf + r->head);
  r->head += REC;
  ++r->nextIndex;
  return 1;
}

int day_file_seek(int handle, uint64_t offset) {
  constexpr uint64_t STEP = 0x40000000;  // 1 GiB: fits the DOS call's signed offset
  if (offset < STEP) return dos::dos_seek(handle, int32_t(offset), dos::SEEK_FROM_START) < 0 ? -1 : 0;
  // Past that, step there from the start.
  if (dos::dos_seek(handle, 0, dos::SEEK_FROM_START) < 0) return -1;
  while (offset > 0) {
    // An offset of 0x90000000 takes three steps: 0x40000000 twice, then 0x10000000.
    const int32_t step = int32_t(offset > STEP ? STEP : offset);
    if (dos::dos_seek(handle, step, dos::SEEK_FROM_CURRENT) < 0) return -1;
    offset -= uint64_t(step);
  }
  return 0;
}

int day_reader_seek_record(DayFileReader* r, uint32_t k) {
  if (day_file_seek(r->handle, uint64_t(k) * REC) != 0) return -1;
  // The buffered bytes belong to the old position; kept, they would be handed out as record k.
  r->head = r->valid = 0;
  r->nextIndex = k;
  return 0;
}

int64_t day_reader_record_count(const DayFileReader* r) {
  int64_t len = dos::dos_file_length(r->handle);
  return len < 0 ? -1 : len / int64_t(REC);
}

int day_reader_close(DayFileReader* r) {
  if (r->handle < 0) return 0;
  int rc = r->ownsHandle ? dos::dos_close(r->handle) : 0;
  r->handle = -1;
  r->ownsHandle = false;
  r->head = r->valid = 0;
  return rc;
}
