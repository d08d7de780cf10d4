#include "mgr/shell/settings.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"
#include "pc/dos.h"

// The file is the record's bytes as they lie in memory.
static_assert(std::endian::native == std::endian::little);

void settings_defaults(Settings* s) { *s = SETTINGS_DEFAULTS; }

void settings_load() {
  int h = dos::dos_open(g_mgr.settingsPath, dos::OPEN_READ | dos::SHARE_DENY_NONE);
  if (h < 0) return;
  uint8_t buf[sizeof(Settings)];
  int32_t n = dos::dos_read(h, buf, sizeof buf);
  if (n > 0) std::memcpy(&g_mgr.settings, buf, size_t(n));  // a short file keeps the defaults behind it
  dos::dos_close(h);
}

void settings_save() {
  if (lan_client()) return;  // the server owns the file
  settings_path_build(g_mgr.programPath, g_mgr.settingsPath, sizeof g_mgr.settingsPath);

  // Written beside the old file and renamed over it, so a full disk or a crash in the
  // middle never leaves a cut settings file.
  char temp[sizeof g_mgr.settingsPath];
  std::snprintf(temp, sizeof temp, "%s", g_mgr.settingsPath);
  char* ext = std::strrchr(temp, '.');
  if (!ext) return;
  std::strcpy(ext, ".$$$");

  int h = dos::dos_create(temp, dos::ATTR_ARCHIVE);
  if (h < 0) return;
  int32_t n = dos::dos_write(h, &g_mgr.settings, sizeof(Settings));
  int closed = dos::dos_close(h);
  if (n != int32_t(sizeof(Settings)) || closed != 0) {
    dos::dos_delete(temp);
    return;
  }
  if (dos::dos_rename(temp, g_mgr.settingsPath) == 0) return;
  // DOS does not rename over an existing file.
  dos::dos_delete(g_mgr.settingsPath);
  dos::dos_rename(temp, g_mgr.settingsPath);  // on failure the new settings stay in TIRVA_.$$$
}
