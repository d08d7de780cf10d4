/*
 * Derives a drive's label anew on each call from the last component of its host folder, or from
 * the machine's name if there is none, in plain and in dotted form.
 */
#include "pc/dos/volume_label.h"

#include <unistd.h>

#include "pc/cp866.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/dos_state.h"

namespace dos {

std::string volume_label(int drive) {
  const Drive& d = dos_state().drives[drive];
  std::string name;
  size_t slash = d.hostDir.rfind('/');
  if (d.hostDir == "/" || slash == std::string::npos) {
    char host[256] = {};
    // One byte is held back so that a name cut to fit still ends in NUL.
    if (gethostname(host, sizeof host - 1) == 0) name = host;
  } else {
    name = d.hostDir.substr(slash + 1);
  }
  std::string cp = cp866_upper(cp866::from_utf8(name));
  std::string label;
  // Unfit characters are dropped, and only kept ones count towards the 11: "data disk 1" gives
  // DATADISK1.
  for (char c : cp) {
    auto b = static_cast<unsigned char>(c);
    bool ok = b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '_' || c == '-';
    if (ok) label += c;
    if (label.size() == 11) break;
  }
  return label;
}

std::string volume_label_83(int drive) {
  std::string l = volume_label(drive);
  if (l.size() <= 8) return l;
  return l.substr(0, 8) + "." + l.substr(8);
}

}  // namespace dos
