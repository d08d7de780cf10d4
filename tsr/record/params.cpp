/*
 * Finds the settings file whatever the case of its name, lays its leading bytes over a base set of
 * parameters, and puts base words back where a value is out of range. Loading and checking are
 * separate steps: params_load accepts whatever words the file holds, and params_check compares
 * them with the limits in RES_PARAM_WORDS. Both go through params_word and params_set_word, so
 * that table alone decides where a word lies.
 */
#include "tsr/record/params.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tsr {
namespace {

constexpr const char* INI_NAME = "TIRVA_.INI";

std::string find_ini(const std::string& dir) {
  std::string folder = dir.empty() ? "." : dir;
  std::string exact = folder + "/" + INI_NAME;
  if (access(exact.c_str(), F_OK) == 0) return exact;
  // DOS names know no case: tirvamgr's file may have come over in another spelling.
  DIR* d = opendir(folder.c_str());
  // A folder that cannot be opened gives the same empty path as one without the file, so
  // params_load reports PARAMS_NO_FILE for both.
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, INI_NAME) == 0) {
      found = folder + "/" + e->d_name;
      break;
    }
  closedir(d);
  return found;
}

}  // namespace

// Copies the two bytes as they lie, so a negative calibrationUs comes out as its bit pattern: -5
// reads as 65531.
uint16_t params_word(const ResidentParams& p, int word) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&p) + RES_PARAM_WORDS[word].offset, 2);
  return v;
}

void params_set_word(ResidentParams& p, int word, uint16_t value) {
  std::memcpy(reinterpret_cast<char*>(&p) + RES_PARAM_WORDS[word].offset, &value, 2);
}

ResidentParams params_from_ini(const uint8_t* bytes, size_t n, const ResidentParams& base) {
  uint8_t image[RES_PARAM_BYTES];
  // The image starts out as base, so a short file replaces only what it covers: with 5 bytes,
  // words 0 and 1 and the low byte of word 2 come from the file, the rest from base.
  for (int w = 0; w < RES_PARAM_COUNT; ++w) {
    uint16_t v = params_word(base, w);
    image[2 * w] = uint8_t(v);
    image[2 * w + 1] = uint8_t(v >> 8);
  }
  std::memcpy(image, bytes, n < RES_PARAM_BYTES ? n : RES_PARAM_BYTES);
  ResidentParams p = base;
  for (int w = 0; w < RES_PARAM_COUNT; ++w) params_set_word(p, w, uint16_t(image[2 * w] | image[2 * w + 1] << 8));
  return p;
}

int params_load(const std::string& installDir, const ResidentParams& base, ResidentParams& params, int* readErrno) {
  params = base;
  std::string path = find_ini(installDir);
  if (path.empty()) return PARAMS_NO_FILE;
  // Not waiting for a FIFO's writer, and a folder or a device is no settings file.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return PARAMS_NO_FILE;
  if (!S_ISREG(st.st_mode)) return PARAMS_NOT_A_FILE;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (readErrno) *readErrno = errno;
    return errno == ENOENT ? PARAMS_NO_FILE : PARAMS_UNREADABLE;
  }
  // Asked again of the open descriptor, since the name may have come to mean something else after
  // the stat above.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return PARAMS_NOT_A_FILE;
  }
  uint8_t buf[RES_PARAM_BYTES];
  size_t have = 0;
  while (have < sizeof buf) {
    ssize_t n = read(fd, buf + have, sizeof buf - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (readErrno) *readErrno = errno;
      close(fd);
      return PARAMS_UNREADABLE;
    }
    // The file's end is no failure here: what was read so far counts, and an empty file yields
    // base with PARAMS_LOADED.
    if (n == 0) break;
    have += size_t(n);
  }
  close(fd);
  params = params_from_ini(buf, have, base);
  return PARAMS_LOADED;
}

std::string params_check(ResidentParams& params, const ResidentParams& base) {
  std::string replaced;
  for (int w = 0; w < RES_PARAM_COUNT; ++w) {
    const ResidentParamWord& r = RES_PARAM_WORDS[w];
    uint16_t word = params_word(params, w);
    // A negative lower limit marks the word as signed: FFFBh is then tested and reported as -5,
    // otherwise as 65531.
    int32_t v = r.lowest < 0 ? int32_t(int16_t(word)) : int32_t(word);
    if (v >= r.lowest && v <= r.highest) continue;
    params_set_word(params, w, params_word(base, w));
    replaced += std::string(replaced.empty() ? "" : ", ") + r.name + "=" + std::to_string(v) + " (" +
                std::to_string(r.lowest) + ".." + std::to_string(r.highest) + ")";
  }
  return replaced;
}

}  // namespace tsr
