/*
 * Splits DOS paths and swaps extensions purely on strings, without touching the disk. Splitting
 * refuses paths over 81 characters and file names over 12, the length of an 8.3 name.
 */
#include "mgr/shell/paths.h"

#include <cstring>

namespace {

constexpr size_t MAX_PATH = 81;
constexpr size_t MAX_NAME = 12;

}  // namespace

int path_split(const char* path, char* dir, char* name) {
  size_t len = std::strlen(path);
  if (len > MAX_PATH) return -1;
  const char* sep = std::strrchr(path, '\\');
  if (!sep) sep = std::strchr(path, ':');
  const char* base = sep ? sep + 1 : path;
  if (std::strlen(base) > MAX_NAME) return -1;
  if (name) std::strcpy(name, base);
  if (!sep) {
    if (dir) dir[0] = '\0';
    return 0;
  }
  if (!dir) return 0;
  // "A:NAME" means the root of A: its directory is "A:\".
  int n = 0;
  for (const char* p = path; p <= sep; ++p) {
    dir[n++] = *p;
    // "C:TIRVA.EXE" gives "C:\" and a length of 3.
    if (*p == ':' && p[1] != '\\') dir[n++] = '\\';
  }
  dir[n] = '\0';
  return n;
}

void path_set_ext(char* path, const char* ext) {
  // A dot with a '\' after it belongs to a directory and is passed over: "C:\A.B\FILE" has no
  // extension to cut, so the new one is just appended.
  char* dot = std::strchr(path, '.');
  while (dot && std::strchr(dot, '\\')) dot = std::strchr(dot + 1, '.');
  if (dot) *dot = '\0';
  std::strcat(path, ".");
  std::strcat(path, ext);
}
