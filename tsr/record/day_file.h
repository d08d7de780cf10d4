// Writing day files: D/yyyymmdd.frq, whole six-byte records only.
//
// Appending is one write() of whole records. A file whose length is not a multiple of
// six (a recorder that died in the middle of a write, a full disk) first loses the
// trailing piece, which no reader uses and which would shift every record after it;
// a write that comes back short is cut back to its last whole record in the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/freq_record.h"

namespace tsr {

// yyyymmdd as one number (20240131), the day a record belongs to.
using DateKey = uint32_t;
constexpr DateKey date_key(uint16_t year, uint8_t month, uint8_t day) {
  return DateKey(year) * 10000u + month * 100u + day;
}

// dDir/yyyymmdd.frq, the name as tirvamgr builds it.
std::string day_file_path(const std::string& dDir, DateKey date);

void encode_records(const FreqRecord* recs, size_t n, uint8_t* out);  // 6 n bytes

// Appends n records; returns how many were written (n unless the disk failed, errno
// then says why: ENOSPC for a disk that takes no more), or -1 when the file could not be
// opened. Creates dDir when it is missing.
long day_file_append(const std::string& dDir, DateKey date, const FreqRecord* recs, size_t n);
// Writes a whole day file anew (history), replacing any old one only once complete.
int day_file_replace(const std::string& dDir, DateKey date, const FreqRecord* recs, size_t n);

// The readings a day file holds from fromTicks to toTicks (both included), and those after.
struct DaySpanCount {
  size_t within = 0, after = 0;
  uint32_t firstTicks = 0, lastTicks = 0;  // of those within
};
// -1 when the file is there but cannot be read (errno says why); a missing file holds none.
int day_file_count_span(const std::string& dDir, DateKey date, uint32_t fromTicks, uint32_t toTicks, DaySpanCount* out);
// Writes the day file anew, as one step, with recs in place of its readings from fromTicks
// to toTicks: those before stay before them, those after stay after.
int day_file_splice(const std::string& dDir, DateKey date, uint32_t fromTicks, uint32_t toTicks, const FreqRecord* recs,
                    size_t n);

}  // namespace tsr
