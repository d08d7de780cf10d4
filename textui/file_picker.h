// Choose one file: directory, mask, then a listing with the directory tree.
#pragma once

#include <cstdint>

#include "pc/dos.h"

struct FileEntry {
  uint8_t attr;
  char name[13];
  uint32_t size;
  uint16_t date;
};

// file_picker answers besides the length of the chosen path, and RESULT_NO_WINDOW.
constexpr int PICKER_CANCELLED = -1;

int file_picker(char* buffer, int size, const char* mask, int sortOrder);
// The critical-error handler the picker installs while it reads drives and folders.
void file_picker_set_crit_handler(dos::CritHandler handler);
