/*
 * Checks the table header byte by byte and the date taken from a day file's name. The date skips
 * the first two characters and reads three pairs as year, month and day.
 */
#include "dbfconv/dbf_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/cp866.h"

namespace {

TEST(DbfHeader, BytesOfTheHeader) {
  uint8_t h[DBF_HEADER_SIZE];
  // Filled with a value other than zero, so that a byte dbf_header leaves unwritten differs from
  // want.
  std::memset(h, 0xEE, sizeof h);
  dbf_header(h, DbfDate{24, 1, 31}, 0x01020304);

  uint8_t want[DBF_HEADER_SIZE] = {};
  const uint8_t top[12] = {0x03, 24, 1, 31, 0x04, 0x03, 0x02, 0x01, 97, 0, 15, 0};
  std::memcpy(want, top, sizeof top);
  std::memcpy(want + 32, "\x82\xe0\xa5\xac\xef", 5);  // Время
  want[32 + 11] = 'C';
  want[32 + 12] = 1;
  want[32 + 16] = 8;
  std::memcpy(want + 64, "\x97\xa0\xe1\xe2\xae\xe2\xa0", 7);  // Частота
  want[64 + 11] = 'F';
  want[64 + 12] = 9;
  want[64 + 16] = 6;
  want[64 + 17] = 3;
  want[96] = 0x0D;
  EXPECT_EQ(std::memcmp(h, want, sizeof h), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(want + 32), 5), std::string("Время"_cpv));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(want + 64), 7), std::string("Частота"_cpv));
}

TEST(DbfDateFromName, DigitPairs) {
  struct Case {
    const char* name;
    uint8_t y, m, d;
  };
  // A pair counts up to its first character that is no digit: 1x gives 1, _1 gives 0, and 12345
  // gives 34 and 5.
  const Case cases[] = {
      {"20240131", 24, 1, 31}, {"19971025", 97, 10, 25}, {"ABCDEFGH", 0, 0, 0},
      {"LOG", 0, 0, 0},        {"20x4y1z3", 0, 0, 0},    {"2024", 24, 0, 0},
      {"12345", 34, 5, 0},     {"2024_1_3", 24, 0, 0},   {"20241x3y", 24, 1, 3},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    DbfDate d = dbf_date_from_name(c.name);
    EXPECT_EQ(d.year, c.y) << c.name;
    EXPECT_EQ(d.month, c.m) << c.name;
    EXPECT_EQ(d.day, c.d) << c.name;
  }
}

}  // namespace
