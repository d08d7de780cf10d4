// Find first / find next (4Eh / 4Fh). A search lists its folder once, at find-first,
// and hands the snapshot out one entry per call.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "pc/busy_point.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/file_attrs.h"
#include "pc/dos/resolve.h"
#include "pc/dos/volume_label.h"
#include "pc/dos/wildcard.h"

namespace dos {
namespace {

constexpr size_t MAX_SEARCHES = 64;  // abandoned searches are forgotten oldest first
constexpr uint8_t FILTERED_BITS = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

void set_name(FindData* fd, const std::string& name) {
  std::memset(fd->name, 0, sizeof fd->name);
  std::memcpy(fd->name, name.data(), std::min(name.size(), sizeof fd->name - 1));
}

// An entry passes when it has no hidden, system or directory bit the search did not ask for.
bool attrs_pass(uint8_t attr, uint16_t mask) { return (attr & FILTERED_BITS & ~mask) == 0; }

void drop_search(DosState& s, uint32_t id) {
  for (size_t i = 0; i < s.searches.size(); ++i)
    if (s.searches[i].id == id) {
      s.searches.erase(s.searches.begin() + long(i));
      return;
    }
}

Search& new_search(DosState& s) {
  if (s.searches.size() >= MAX_SEARCHES) s.searches.erase(s.searches.begin());
  s.searches.push_back(Search{s.nextSearchId++, {}});
  if (s.nextSearchId == 0) s.nextSearchId = 1;
  return s.searches.back();
}

void split_pattern(std::string_view p, std::string* dir, std::string* name) {
  size_t cut = p.find_last_of("\\/:");
  if (cut == std::string_view::npos) {
    dir->assign(1, '.');
    *name = std::string(p);
    return;
  }
  *name = std::string(p.substr(cut + 1));
  if (p[cut] == ':')
    *dir = std::string(p.substr(0, cut + 1)) + ".";
  else if (cut == 0 || p[cut - 1] == ':')
    *dir = std::string(p.substr(0, cut + 1));
  else
    *dir = std::string(p.substr(0, cut));
}

}  // namespace

int dos_find_first(const char* pattern, uint16_t attrMask, FindData* fd) {
  pc::busy_point();
  DosState& s = dos_state();
  // The record holds one search, as the DTA does: a search it was running is over.
  if (fd->searchId) drop_search(s, fd->searchId);
  fd->searchId = 0;
  std::string dirPart, namePart;
  split_pattern(pattern ? pattern : "", &dirPart, &namePart);
  bool hostPattern = pattern && pattern[0] == '/';
  if (hostPattern) namePart = cp866::from_utf8(namePart);
  WalkResult w;
  if (walk_dos_path(dirPart, &w) != 0) return -1;
  if (!w.isDir) return fail(ERR_PATH_NOT_FOUND);
  FcbName pat;
  if (!wildcard_compile(namePart, &pat)) return fail(ERR_FILE_NOT_FOUND);

  std::vector<FindData> found;
  auto add = [&](const std::string& name, const FileAttrs& a) {
    FindData e;
    e.attr = a.attr;
    e.time = a.time;
    e.date = a.date;
    e.size = a.size;
    set_name(&e, name);
    found.push_back(e);
  };
  bool root = w.dosParts.empty();
  if (attrMask & ATTR_VOLUME) {
    std::string label = volume_label_83(w.drive);
    FileAttrs a = host_file_attrs(s.drives[w.drive].hostDir);
    a.attr = ATTR_VOLUME;
    a.size = 0;
    if (!label.empty() && wildcard_match(pat, fcb_of_name(label))) add(label, a);
  }
  // Attribute 08h alone asks for the volume label only.
  if (attrMask != ATTR_VOLUME) {
    if (!root && (attrMask & ATTR_DIRECTORY)) {
      FileAttrs a = host_file_attrs(w.hostPath);
      a.attr = ATTR_DIRECTORY;
      for (const char* dots : {".", ".."})
        if (wildcard_match(pat, fcb_of_name(dots))) add(dots, a);
    }
    const DirListing* list = list_host_dir(w.hostPath);
    if (!list) return fail(ERR_PATH_NOT_FOUND);
    list->for_each([&](const DirEntry& e) {
      if (!wildcard_match(pat, fcb_of_name(e.dosName))) return;
      FileAttrs a = host_file_attrs(host_join(w.hostPath, e.hostName));
      if (a.exists && attrs_pass(a.attr, attrMask)) add(e.dosName, a);
    });
  }
  if (found.empty()) return fail(ERR_FILE_NOT_FOUND);
  *fd = found[0];
  fd->next = 1;
  if (found.size() == 1) return 0;  // nothing to keep: find-next answers 18 at once
  Search& search = new_search(s);
  search.entries = std::move(found);
  fd->searchId = search.id;
  return 0;
}

int dos_find_next(FindData* fd) {
  pc::busy_point();
  DosState& s = dos_state();
  for (size_t i = 0; i < s.searches.size(); ++i) {
    Search& search = s.searches[i];
    if (search.id != fd->searchId) continue;
    if (fd->next >= search.entries.size()) {
      s.searches.erase(s.searches.begin() + long(i));
      break;
    }
    uint32_t id = search.id, next = fd->next;
    *fd = search.entries[next];
    fd->next = next + 1;
    fd->searchId = id;
    // The last entry handed out ends the search; the next call answers 18.
    if (fd->next >= search.entries.size()) {
      s.searches.erase(s.searches.begin() + long(i));
      fd->searchId = 0;
    }
    return 0;
  }
  return fail(ERR_NO_MORE_FILES);
}

}  // namespace dos
