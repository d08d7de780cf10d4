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

  // Written whole before it takes the name, so a full disk or a crash in the middle never
  // leaves a cut settings file; a TIRVA_.INI that is a link is written where it points,
  // and the recorder's group may read it whatever the operator's umask.
  int h = dos::dos_create_unpublished(g_mgr.settingsPath);
  if (h < 0) return;
  int32_t n = dos::dos_write(h, &g_mgr.settings, sizeof(Settings));
  if (n == int32_t(sizeof(Settings))) dos::dos_publish(h);
  dos::dos_close(h);
}
