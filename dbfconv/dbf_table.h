// The dBase III table TIRVAEXP writes: a fixed 97-byte header with two fields
// ("Время" C 8, "Частота" F 6.3), 15-byte rows, and the end byte 1Ah.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t DBF_HEADER_SIZE = 97;
constexpr uint32_t DBF_RECORD_SIZE = 15;
constexpr uint32_t DBF_TIME_OFFSET = 1;  // 8 bytes "hh:mm:ss"
constexpr uint32_t DBF_FREQ_OFFSET = 9;  // 6 bytes, first six of "%02.3f"
constexpr uint8_t DBF_END_OF_FILE = 0x1A;

struct DbfDate {
  uint8_t year, month, day;  // two-digit year as in the day file's name
};

// Date of a table from the base name of its day file (positions 2-3, 4-5, 6-7:
// "20240131" gives 24, 1, 31). A pair that does not start with a digit, or lies
// past the end of the name, gives 0.
DbfDate dbf_date_from_name(std::string_view baseName);

// The header bytes with the record count.
void dbf_header(uint8_t out[DBF_HEADER_SIZE], DbfDate date, uint32_t recordCount);
