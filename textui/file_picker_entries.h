// The picker's listing of one directory: numbering, sorting and the page cache.
#pragma once

#include <cstdint>

#include "textui/file_picker.h"

// The whole listing is held up to this many entries; beyond, pages of 64 are re-read.
constexpr int PICKER_ARRAY_LIMIT = 3250;
constexpr int PICKER_PAGE = 64;
// Longest directory or search pattern the picker builds.
constexpr int PICKER_PATH_MAX = 272;

struct PickerListing {
  char dir[PICKER_PATH_MAX - 16] = {};  // directory without a trailing '\' (the root keeps "X:")
  char mask[13] = {};
  bool isRoot = false;
  int count = 0;        // entries, ".." included
  int subdirCount = 0;  // ".." included
  int sortOrder = 0;
  FileEntry* entries = nullptr;  // the whole listing, in sort order, or null
  FileEntry page[PICKER_PAGE] = {};
  int pageIndex = -1;  // page held in the cache, or -1
};

// Search pattern "dir\tail" into out; false when it does not fit in size bytes.
bool picker_pattern(const char* dir, const char* tail, char* out, int size);
// Counts the entries; rememberedName/mask give their indices (or -1). False: the search failed.
bool picker_count(PickerListing* l, const char* rememberedName, int* rememberedIndex, int* maskIndex);
// Loads the entries (array when it fits, else the page cache).
void picker_load(PickerListing* l);
const FileEntry* picker_entry(PickerListing* l, int index);
// Index of the subdirectory name, or -1.
int picker_find(PickerListing* l, const char* name);
void picker_free(PickerListing* l);
// Inserts e into the array of n entries by the sort rule.
void picker_insert_sorted(FileEntry* arr, int n, const FileEntry& e, int sortOrder);
// The list line of an entry (at most 267 bytes).
void picker_entry_text(const FileEntry& e, char* out);
