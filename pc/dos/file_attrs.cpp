#include "pc/dos/file_attrs.h"

#include <sys/stat.h>

#include "pc/clock.h"
#include "pc/dos.h"

namespace dos {

void dos_stamp(time_t t, uint16_t* date, uint16_t* time) {
  const tm lt = pc::standard_local_time(t);  // on the PC's clock, as everything else
  int year = lt.tm_year + 1900;
  if (year < 1980) {
    *date = uint16_t((1 << 5) | 1);
    *time = 0;
    return;
  }
  if (year > 2107) year = 2107;
  *date = uint16_t(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  *time = uint16_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

FileAttrs host_file_attrs(const std::string& hostPath) {
  FileAttrs a;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return a;
  a.exists = true;
  if (S_ISDIR(st.st_mode)) {
    a.attr = ATTR_DIRECTORY;
  } else {
    // FIFOs, sockets and devices are no files to read: as system entries, searches for
    // normal files pass them by.
    a.attr = uint8_t(S_ISREG(st.st_mode) ? ATTR_ARCHIVE : ATTR_ARCHIVE | ATTR_SYSTEM);
    a.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
  }
  if (!(st.st_mode & S_IWUSR)) a.attr |= ATTR_READONLY;
  size_t slash = hostPath.rfind('/');
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  if (name.size() > 1 && name[0] == '.' && name != "..") a.attr |= ATTR_HIDDEN;
  dos_stamp(st.st_mtime, &a.date, &a.time);
  return a;
}

}  // namespace dos
