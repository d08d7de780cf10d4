/*
 * Turns a DOS or host path into a host path by walking it one component at a time, down from the
 * host folder of its drive. A host path finds its drive through the deepest drive folder above it;
 * a DOS path uses its letter or the current drive, and starts from that drive's current directory
 * when it is not rooted. Both then go through the same loop, which looks each component up in the
 * folder reached so far and fills the WalkResult with DOS and host names side by side.
 */
#include "pc/dos/resolve.h"

#include <sys/stat.h>

#include <cerrno>

#include "pc/cp866.h"
#include "pc/dos/crit_error.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/host_errors.h"

namespace dos {
namespace {

std::vector<std::string> split_host(const std::string& p) {
  std::vector<std::string> raw, out;
  std::string cur;
  // The loop goes one step past the end so that the last component is stored too. Empty ones are
  // dropped: "/srv//d" gives "srv" and "d", and "/" gives nothing.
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
    // Only a deeper folder replaces the best one, so of two drives on the same folder the first
    // letter stays. With C on /srv and D on /srv/data, /srv/data/x gives D and the rest "x".
    if (prefix && (best < 0 || root.size() > bestDepth)) {
      best = d;
      bestDepth = root.size();
    }
  }
  if (best >= 0 && rest) rest->assign(parts.begin() + long(bestDepth), parts.end());
  return best;
}

// *w is cleared before the path is parsed, so path must not be a view into one of its strings.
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
  // Components of a DOS path are in code page 866, those of a host path in host bytes, hence the
  // opposite conversions here and in the loop.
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
      // True means try again: the folder is looked up afresh, so a medium put in meanwhile is
      // found.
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
    const DirListing* list = nullptr;
    if (!missing && isDir) e = lookup_host_entry(host, c, p.host, &list);
    if (last) w->hostParent = host;
    if (e) {
      host = host_join(host, e->hostName);
      w->dosParts.push_back((mode & WALK_LONG_NAMES) ? list->stable_name(*e) : e->dosName);
      isDir = e->isDir;
      ++w->found;
      continue;
    }
    if (!isDir && !missing && !(mode & WALK_LENIENT)) return fail(ERR_PATH_NOT_FOUND);  // a file used as a folder
    // In strict mode only the last component may be missing. That still returns 0, with found one
    // less than the number of components, so a caller can tell a new name from an existing one.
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
