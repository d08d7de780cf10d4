#include <cstdio>
#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"

namespace {

// The directory of a path, up to and including its last '\'.
void directory_of(const char* path, char* out, int size) {
  const char* sep = std::strrchr(path, '\\');
  int n = sep ? int(sep - path) + 1 : 0;
  std::snprintf(out, size, "%.*s", n, path);
}

// Copies as much of text as fits.
void copy_text(char* out, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

void settings_path_build(const char* programPath, char* out, int size) {
  char dir[128];
  // A path too long for path_split still has a directory: keep the file beside the program.
  if (path_split(programPath, dir, nullptr) < 0) directory_of(programPath, dir, sizeof dir);
  std::snprintf(out, size, "%sTIRVA_.INI", dir);
}

void paths_build(const char* programPath) {
  copy_text(g_mgr.programPath, sizeof g_mgr.programPath, programPath);
  directory_of(g_mgr.programPath, g_mgr.programDir, sizeof g_mgr.programDir);
  settings_path_build(g_mgr.programPath, g_mgr.settingsPath, sizeof g_mgr.settingsPath);

  char net[sizeof g_mgr.programPath + 8];
  std::snprintf(net, sizeof net, "%s", g_mgr.programPath);
  path_set_ext(net, "net");
  copy_text(g_mgr.netStatusPath, sizeof g_mgr.netStatusPath, net);

  char day[sizeof g_mgr.programDir + 8];
  std::snprintf(day, sizeof day, "%sD\\", g_mgr.programDir);
  path_set_ext(day, "frq");
  copy_text(g_mgr.dayFilePath, sizeof g_mgr.dayFilePath, day);
}
