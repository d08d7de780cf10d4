#include "pc/dos/resolve.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

#include "pc/cp866.h"
#include "pc/dos/crit_error.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"

namespace dos {
namespace {

// A folder changed within this many seconds may change again inside the same
// time-stamp tick, so its listing is read again.
constexpr int64_t kSettleNs = 2'000'000'000;
constexpr size_t kMaxCachedDirs = 256;

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::vector<std::string> split_host(const std::string& p) {
  std::vector<std::string> raw, out;
  std::string cur;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      if (!cur.empty()) raw.push_back(cur);
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  fold_components(&out, raw);
  return out;
}

}  // namespace

std::string host_join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

const std::vector<DirEntry>* list_host_dir(const std::string& hostDir, bool fresh) {
  DosState& s = dos_state();
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  int64_t mt = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  auto it = s.dirs.find(hostDir);
  if (!fresh && it != s.dirs.end() && it->second.ino == st.st_ino && it->second.mtimeNs == mt &&
      now_ns() - mt > kSettleNs)
    return &it->second.entries;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return nullptr;
  std::vector<HostName> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat es;
      isDir = stat(host_join(hostDir, n).c_str(), &es) == 0 && S_ISDIR(es.st_mode);
    }
    names.push_back({n, isDir});
  }
  closedir(d);
  if (s.dirs.size() >= kMaxCachedDirs) s.dirs.clear();
  CachedDir& c = s.dirs[hostDir];
  c.ino = st.st_ino;
  c.mtimeNs = mt;
  c.entries = assign_short_names(std::move(names));
  return &c.entries;
}

std::string stable_dos_name(const std::vector<DirEntry>& entries, const DirEntry& e) {
  const std::string& whole = e.longUpper;
  if (whole.empty() || whole == e.dosName || whole[0] == '.') return e.dosName;
  if (whole.find_first_of(" *?\\/:;,+=[]\"<>|") != std::string::npos) return e.dosName;
  int named = 0;
  for (const DirEntry& other : entries) named += other.longUpper == whole || other.dosName == whole;
  return named == 1 ? whole : e.dosName;
}

const DirEntry* find_entry(const std::vector<DirEntry>& entries, std::string_view comp, bool hostComp) {
  for (const DirEntry& e : entries)
    if (e.hostName == comp) return &e;
  std::string up = cp866_upper(hostComp ? cp866::from_utf8(comp) : std::string(comp));
  for (const DirEntry& e : entries)
    if (e.dosName == up) return &e;
  for (const DirEntry& e : entries)
    if (!e.longUpper.empty() && e.longUpper == up) return &e;
  return nullptr;
}

int drive_of_host_path(const std::string& hostAbs, std::vector<std::string>* rest) {
  std::vector<std::string> parts = split_host(hostAbs);
  DosState& s = dos_state();
  int best = -1;
  size_t bestDepth = 0;
  for (int d = 0; d < 26; ++d) {
    if (!s.drives[d].present) continue;
    std::vector<std::string> root = split_host(s.drives[d].hostDir);
    if (root.size() > parts.size()) continue;
    bool prefix = true;
    for (size_t i = 0; i < root.size() && prefix; ++i) prefix = root[i] == parts[i];
    if (prefix && (best < 0 || root.size() > bestDepth)) {
      best = d;
      bestDepth = root.size();
    }
  }
  if (best >= 0 && rest) rest->assign(parts.begin() + long(bestDepth), parts.end());
  return best;
}

int walk_dos_path(std::string_view path, WalkResult* w, int mode) {
  *w = WalkResult{};
  DosState& s = dos_state();
  DosPathParts p;
  if (!parse_dos_path(path, &p)) return fail(ERR_PATH_NOT_FOUND);
  std::vector<std::string> comps;
  if (p.host) {
    w->drive = drive_of_host_path(std::string(path), &comps);
    if (w->drive < 0) return fail(ERR_PATH_NOT_FOUND);
  } else {
    w->drive = p.drive >= 0 ? p.drive : s.current;
    if (!s.drives[w->drive].present) return fail(ERR_PATH_NOT_FOUND);
    if (!p.rooted) comps = s.drives[w->drive].cwd;
    fold_components(&comps, p.parts);
  }
  if (!comps.empty()) {
    w->lastGiven = p.host ? comps.back() : cp866::to_utf8(comps.back());
    w->device = device_of_name(p.host ? cp866::from_utf8(comps.back()) : comps.back());
  }
  const Drive& drv = s.drives[w->drive];
  // The drive's folder: a removable drive without it has no medium in it.
  for (;;) {
    struct stat st;
    if (stat(drv.hostDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
    if (mode & WALK_LENIENT) break;
    if (drv.removable) {
      if (crit_disk_error(CRIT_NOT_READY, false, w->drive)) continue;
      return -1;
    }
    return fail(ERR_PATH_NOT_FOUND);
  }
  std::string host = drv.hostDir;
  bool missing = false;
  bool isDir = true;
  for (size_t i = 0; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    bool last = i + 1 == comps.size();
    const DirEntry* e = nullptr;
    const std::vector<DirEntry>* list = nullptr;
    if (!missing && isDir) {
      list = list_host_dir(host, false);
      if (list) e = find_entry(*list, c, p.host);
      if (!e && list) {
        list = list_host_dir(host, true);
        if (list) e = find_entry(*list, c, p.host);
      }
    }
    if (last) w->hostParent = host;
    if (e) {
      host = host_join(host, e->hostName);
      w->dosParts.push_back((mode & WALK_LONG_NAMES) ? stable_dos_name(*list, *e) : e->dosName);
      isDir = e->isDir;
      ++w->found;
      continue;
    }
    if (!isDir && !missing && !(mode & WALK_LENIENT)) return fail(ERR_PATH_NOT_FOUND);  // a file used as a folder
    if (!last && !(mode & WALK_LENIENT)) return fail(ERR_PATH_NOT_FOUND);
    missing = true;
    host = host_join(host, p.host ? c : cp866::to_utf8(c));
    w->dosParts.push_back(cp866_upper(p.host ? cp866::from_utf8(c) : c));
  }
  if (comps.empty()) w->hostParent = host;
  w->hostPath = host;
  w->isDir = !missing && isDir;
  return 0;
}

}  // namespace dos
