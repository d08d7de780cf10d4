// DOS attributes, time and date of a host file.
#pragma once

#include <cstdint>
#include <string>
#include <ctime>

namespace dos {

struct FileAttrs {
  bool exists = false;
  uint8_t attr = 0;   // directory, read-only (no write permission), hidden (dot-file), archive (files),
                      // system (FIFOs, sockets, devices)
  uint16_t time = 0;  // DOS time
  uint16_t date = 0;  // DOS date; before 1980 it is 1 January 1980
  uint32_t size = 0;  // capped at 4 GiB - 1
};

FileAttrs host_file_attrs(const std::string& hostPath);
// DOS date and time of a host time stamp, in local time.
void dos_stamp(time_t t, uint16_t* date, uint16_t* time);

}  // namespace dos
