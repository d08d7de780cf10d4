#include "common/title_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/cp866.h"
#include "pc/dos.h"

namespace {
constexpr uint8_t CTRL_Z = 0x1A;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
int cp8_byte(char32_t cp) { return cp866::from_unicode(cp); }
}  // namespace

namespace {

// The first line as written: carriage returns dropped, up to the line's end or Ctrl-Z.
std::string first_line(const char* bytes, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    auto c = uint8_t(bytes[i]);
    if (c == CTRL_Z || c == '\n') break;
    if (c != '\r') line += char(c);
  }
  return line;
}

// A title saved by a UTF-8 editor: valid UTF-8 with letters beyond ASCII, all of them in
// code page 866. Text in code page 866 hardly ever reads as such.
bool written_in_utf8(std::string_view line) {
  bool beyondAscii = false;
  for (size_t i = 0; i < line.size();) {
    auto c = uint8_t(line[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || i + size_t(more) >= line.size() + (more == 0 ? 1 : 0)) return false;
    char32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      auto cont = uint8_t(line[i + size_t(k)]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (more > 0) {
      beyondAscii = true;
      if (cp < 0x80 || cp8_byte(cp) < 0) return false;
    }
    i += size_t(more) + 1;
  }
  return beyondAscii;
}

}  // namespace

void title_from_bytes(const char* bytes, int n, char title[TITLE_MAX + 1]) {
  std::string line = first_line(bytes, n);
  if (line.starts_with(UTF8_BOM)) line.erase(0, UTF8_BOM.size());
  if (written_in_utf8(line)) line = cp866::from_utf8(line);
  size_t len = std::min(line.size(), size_t(TITLE_MAX));
  std::memcpy(title, line.data(), len);
  title[len] = '\0';
}

void read_title(const char* path, char title[TITLE_MAX + 1]) {
  // Set before the open, so a failed open or read leaves an empty title.
  title[0] = '\0';
  int h = dos::dos_open(path, dos::OPEN_READ);
  if (h < 0) return;
  char buf[256];  // 40 bytes after the carriage returns are dropped
  int32_t n = dos::dos_read(h, buf, sizeof buf);
  dos::dos_close(h);
  if (n > 0) title_from_bytes(buf, n, title);
}
