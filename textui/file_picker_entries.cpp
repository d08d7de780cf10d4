/*
 * Lists one directory through DOS searches, numbering "..", then subdirectories, then the files
 * that match the mask. picker_count has to run first: it sets isRoot, subdirCount and count, on
 * which loading and index checks depend. picker_load then fills a sorted array if the count is
 * below the limit and memory allows. Otherwise entries stays null, and picker_entry walks the
 * directory again for each page it lacks, giving entries in search order, unsorted.
 */
#include "textui/file_picker_entries.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "pc/dos.h"

namespace {

// The two masks differ in 0x10, the DOS directory bit. A DOS search also returns ordinary files
// whatever the mask, so every loop still tests fd.attr.
constexpr uint16_t SEARCH_DIRS = 0x37;
constexpr uint16_t SEARCH_FILES = 0x27;

bool is_dot_entry(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

void lower_ascii(char* s) {
  for (; *s; ++s) *s = char(std::tolower(static_cast<unsigned char>(*s)));
}

FileEntry entry_of(const dos::FindData& fd, bool lower) {
  FileEntry e{};
  e.attr = fd.attr;
  std::memcpy(e.name, fd.name, sizeof e.name);
  e.name[12] = '\0';
  if (lower) lower_ascii(e.name);
  e.size = fd.size;
  e.date = fd.date;
  return e;
}

FileEntry parent_entry() {
  FileEntry e{};
  e.attr = dos::ATTR_DIRECTORY;
  std::strcpy(e.name, "..");
  return e;
}

// Walks the listing in numbering order: "..", subdirectories, matching files.
// visit returns false to stop early.
template <typename Visit>
void walk(const PickerListing* l, Visit visit) {
  int index = 0;
  // A root has no parent, so its numbering starts at 0 with the first subdirectory.
  if (!l->isRoot && !visit(index++, parent_entry())) return;
  char pattern[PICKER_PATH_MAX];
  dos::FindData fd;
  if (picker_pattern(l->dir, "*.*", pattern, sizeof pattern) && dos::dos_find_first(pattern, SEARCH_DIRS, &fd) == 0) {
    do {
      // parent_entry has already supplied "..", so the one DOS reports would be a duplicate.
      if (!(fd.attr & dos::ATTR_DIRECTORY) || is_dot_entry(fd.name)) continue;
      if (!visit(index++, entry_of(fd, false))) return;
    } while (dos::dos_find_next(&fd) == 0);
  }
  if (picker_pattern(l->dir, l->mask, pattern, sizeof pattern) &&
      dos::dos_find_first(pattern, SEARCH_FILES, &fd) == 0) {
    do {
      if (fd.attr & dos::ATTR_DIRECTORY) continue;
      if (!visit(index++, entry_of(fd, true))) return;
    } while (dos::dos_find_next(&fd) == 0);
  }
}

}  // namespace

bool picker_pattern(const char* dir, const char* tail, char* out, int size) {
  int n = std::snprintf(out, size_t(size), "%s\\%s", dir, tail);
  // snprintf returns the length it needed, without the NUL, so n == size already means a truncated
  // pattern.
  return n >= 0 && n < size;
}

bool picker_count(PickerListing* l, const char* rememberedName, int* rememberedIndex, int* maskIndex) {
  *rememberedIndex = -1;
  *maskIndex = -1;
  char pattern[PICKER_PATH_MAX];
  if (!picker_pattern(l->dir, "*.*", pattern, sizeof pattern)) return false;
  // Only a bare drive gives six characters: "C:" plus "\" plus "*.*" is 2 + 1 + 3.
  l->isRoot = std::strlen(pattern) == 6;
  dos::FindData fd;
  if (dos::dos_find_first(pattern, SEARCH_DIRS, &fd) != 0) return false;
  int subdirs = 0;
  do {
    if (!(fd.attr & dos::ATTR_DIRECTORY) || is_dot_entry(fd.name)) continue;
    // The + 1 leaves index 0 to "..": the third subdirectory gets 3, and in a root the step after
    // the loop brings it back to 2. Both indices reported here follow search order, before any
    // sorting.
    if (rememberedName && *rememberedName && strcasecmp(fd.name, rememberedName) == 0) *rememberedIndex = subdirs + 1;
    ++subdirs;
  } while (dos::dos_find_next(&fd) == 0);
  if (!l->isRoot)
    ++subdirs;
  else if (*rememberedIndex > 0)
    --*rememberedIndex;
  int files = 0;
  if (picker_pattern(l->dir, l->mask, pattern, sizeof pattern) &&
      dos::dos_find_first(pattern, SEARCH_FILES, &fd) == 0) {
    do {
      if (fd.attr & dos::ATTR_DIRECTORY) continue;
      if (strcasecmp(fd.name, l->mask) == 0) *maskIndex = subdirs + files;
      ++files;
    } while (dos::dos_find_next(&fd) == 0);
  }
  l->subdirCount = subdirs;
  l->count = subdirs + files;
  return true;
}

// Order 0 ascends, 1 descends, and any other value appends. A file skips past the directories, so
// they stay in front. Putting "b" between "a" and "c" in order 0 stops at i = 1. The array needs
// room for n + 1 entries.
void picker_insert_sorted(FileEntry* arr, int n, const FileEntry& e, int sortOrder) {
  int at = n;
  if (sortOrder == 0 || sortOrder == 1) {
    bool isFile = !(e.attr & dos::ATTR_DIRECTORY);
    for (int i = 0; i < n; ++i) {
      if (isFile && (arr[i].attr & dos::ATTR_DIRECTORY)) continue;
      int c = std::strcmp(arr[i].name, e.name);
      if (sortOrder == 0 ? c >= 0 : c <= 0) {
        at = i;
        break;
      }
    }
  }
  for (int i = n; i > at; --i) arr[i] = arr[i - 1];
  arr[at] = e;
}

void picker_load(PickerListing* l) {
  picker_free(l);
  if (l->count > 0 && l->count < PICKER_ARRAY_LIMIT) l->entries = new (std::nothrow) FileEntry[size_t(l->count)];
  if (!l->entries) return;  // page cache from now on
  int n = 0;
  walk(l, [&](int, const FileEntry& e) {
    if (n >= l->count) return false;  // the folder grew since counting
    picker_insert_sorted(l->entries, n++, e, l->sortOrder);
    return true;
  });
  // If the folder shrank since counting, the unfilled tail of the array must stay out of reach.
  l->count = n;
}

// Without the array, the pointer leads into the page cache and its contents change when another
// page is read.
const FileEntry* picker_entry(PickerListing* l, int index) {
  if (index < 0 || index >= l->count) return nullptr;
  if (l->entries) return &l->entries[index];
  // Index 130 lies on page 2, which starts at 128, so it lands in slot 2 and the walk stops at
  // 192.
  int page = index / PICKER_PAGE;
  if (page != l->pageIndex) {
    for (auto& e : l->page) e = FileEntry{};
    int first = page * PICKER_PAGE;
    walk(l, [&](int i, const FileEntry& e) {
      if (i >= first + PICKER_PAGE) return false;
      if (i >= first) l->page[i - first] = e;
      return true;
    });
    l->pageIndex = page;
  }
  return &l->page[index % PICKER_PAGE];
}

int picker_find(PickerListing* l, const char* name) {
  // Subdirectories precede the files in every order.
  for (int i = 0; i < l->subdirCount && i < l->count; ++i) {
    const FileEntry* e = picker_entry(l, i);
    if (e && (e->attr & dos::ATTR_DIRECTORY) && strcasecmp(e->name, name) == 0) return i;
  }
  return -1;
}

void picker_free(PickerListing* l) {
  delete[] l->entries;
  l->entries = nullptr;
  l->pageIndex = -1;
}

void picker_entry_text(const FileEntry& e, char* out) {
  if (e.attr & dos::ATTR_DIRECTORY) {
    std::snprintf(out, 268, " %s\\", e.name);
    return;
  }
  // Columns: name 1-8, hidden or system mark 9, extension with its dot 10-13, size ending at 23,
  // date 26-33. A 32-bit size has at most ten digits, so it starts at 14 or later.
  char line[35];
  std::memset(line, ' ', 34);
  line[34] = '\0';
  const char* dot = std::strchr(e.name, '.');
  size_t baseLen = dot ? size_t(dot - e.name) : std::strlen(e.name);
  std::memcpy(line + 1, e.name, baseLen > 8 ? 8 : baseLen);
  if (e.attr & (dos::ATTR_HIDDEN | dos::ATTR_SYSTEM)) line[9] = char(0xB0);
  if (dot) {
    size_t extLen = std::strlen(dot);
    std::memcpy(line + 10, dot, extLen > 4 ? 4 : extLen);
  }
  char size[16];
  int sl = std::snprintf(size, sizeof size, "%lu", static_cast<unsigned long>(e.size));
  if (sl > 14) sl = 14;
  std::memcpy(line + 24 - sl, size, size_t(sl));
  // DOS packs the day in bits 0-4, the month in 5-8 and the years since 1980 above: 0x58CF gives
  // 15, 6 and 44, shown as 15.06.24.
  unsigned day = e.date & 0x1F, month = (e.date >> 5) & 0x0F, year = (1980 + (e.date >> 9)) % 100;
  char date[9];
  std::snprintf(date, sizeof date, "%02u.%02u.%02u", day % 100, month % 100, year);
  std::memcpy(line + 26, date, 8);
  std::memcpy(out, line, 35);
}
