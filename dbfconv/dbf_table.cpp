/*
 * Lays out the table header byte by byte: a 32-byte block, a 32-byte descriptor for each entry of
 * FIELDS, and the end mark, 32 + 2 × 32 + 1 = 97 bytes. Numbers are stored low byte first whatever
 * the host's order.
 */
#include "dbfconv/dbf_table.h"

#include <cstring>

#include "pc/cp866.h"

namespace {

struct FieldDescriptor {
  std::string_view name;  // code page 866, at most 10 bytes
  char type;
  uint32_t offset;
  uint8_t length, decimals;
};

// A third field would need DBF_HEADER_SIZE raised by 32 and DBF_RECORD_SIZE raised by the field's
// length.
const FieldDescriptor FIELDS[] = {
    {"Время"_cpv, 'C', DBF_TIME_OFFSET, 8, 0},
    {"Частота"_cpv, 'F', DBF_FREQ_OFFSET, 6, 3},
};

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A single digit counts by itself: "5x" gives 5, not 50.
uint8_t pair_at(std::string_view s, size_t pos) {
  if (pos >= s.size() || !is_digit(s[pos])) return 0;
  uint8_t v = uint8_t(s[pos] - '0');
  if (pos + 1 < s.size() && is_digit(s[pos + 1])) v = uint8_t(v * 10 + (s[pos + 1] - '0'));
  return v;
}

}  // namespace

DbfDate dbf_date_from_name(std::string_view baseName) {
  return DbfDate{pair_at(baseName, 2), pair_at(baseName, 4), pair_at(baseName, 6)};
}

void dbf_header(uint8_t out[DBF_HEADER_SIZE], DbfDate date, uint32_t recordCount) {
  std::memset(out, 0, DBF_HEADER_SIZE);
  out[0] = 0x03;  // dBase III, no memo file
  out[1] = date.year;
  out[2] = date.month;
  out[3] = date.day;
  put_u32(out + 4, recordCount);
  put_u16(out + 8, DBF_HEADER_SIZE);
  put_u16(out + 10, DBF_RECORD_SIZE);
  uint8_t* d = out + 32;
  for (const FieldDescriptor& f : FIELDS) {
    // The name's zero padding comes from the memset above, as only its own bytes are copied.
    std::memcpy(d, f.name.data(), f.name.size());
    d[11] = uint8_t(f.type);
    put_u32(d + 12, f.offset);
    d[16] = f.length;
    d[17] = f.decimals;
    d += 32;
  }
  *d = 0x0D;  // end of the field descriptors
}
