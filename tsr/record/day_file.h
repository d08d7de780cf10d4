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

}  // namespace tsr
