// Choose one file: directory, mask, then a listing with the directory tree.
#pragma once

#include <cstdint>

struct FileEntry {
  uint8_t attr;
  char name[13];
  uint32_t size;
  uint16_t date;
};

int file_picker(char* buffer, int size, const char* mask, int sortOrder);
