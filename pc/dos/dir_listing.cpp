#include "pc/dos/dir_listing.h"

#include <algorithm>

#include "pc/cp866.h"
#include "pc/dos/dos_path.h"

namespace dos {

void DirListing::merge(std::vector<HostName> names) {
  std::sort(names.begin(), names.end(), [](const HostName& a, const HostName& b) { return a.name < b.name; });
  // Both sides in host-name order: one pass finds the names gone and the names new.
  std::vector<std::string> gone;
  std::vector<HostName> fresh;
  auto old = byHost_.begin();
  for (HostName& n : names) {
    while (old != byHost_.end() && old->first < n.name) gone.push_back((old++)->first);
    if (old != byHost_.end() && old->first == n.name) {
      (old++)->second.isDir = n.isDir;
      continue;
    }
    fresh.push_back(std::move(n));
  }
  for (; old != byHost_.end(); ++old) gone.push_back(old->first);
  for (const std::string& g : gone) erase(g);

  // 8.3 names first, so an alias never takes a name that a newcomer is itself; then the
  // aliases in host-name order.
  std::vector<DirEntry*> needAlias;
  for (const HostName& n : fresh) {
    DirEntry* e = place(n.name, n.isDir);
    if (!takes_own_name(e->longUpper))
      needAlias.push_back(e);
    else if (DirEntry* displaced = claim_own_name(e))
      needAlias.push_back(displaced);
  }
  std::sort(needAlias.begin(), needAlias.end(),
            [](const DirEntry* a, const DirEntry* b) { return a->hostName < b->hostName; });
  for (DirEntry* e : needAlias) give_alias(e);
}

void DirListing::put(const std::string& hostName, bool isDir) {
  if (auto it = byHost_.find(hostName); it != byHost_.end()) {
    it->second.isDir = isDir;
    return;
  }
  DirEntry* e = place(hostName, isDir);
  if (!takes_own_name(e->longUpper))
    give_alias(e);
  else if (DirEntry* displaced = claim_own_name(e))
    give_alias(displaced);
}

void DirListing::erase(const std::string& hostName) {
  auto it = byHost_.find(hostName);
  if (it == byHost_.end()) return;
  unindex(&it->second);
  byHost_.erase(it);
  aliases_.forget();
}

const DirEntry* DirListing::find(std::string_view comp, bool hostComp) const {
  if (auto it = byHost_.find(comp); it != byHost_.end()) return &it->second;
  std::string up = cp866_upper(hostComp ? cp866::from_utf8(comp) : std::string(comp));
  if (auto it = byDos_.find(up); it != byDos_.end()) return it->second;
  auto it = byLong_.find(up);
  if (it == byLong_.end() || it->second.empty()) return nullptr;
  // Several host names that differ only in case: the first in host-name order.
  return *std::min_element(it->second.begin(), it->second.end(),
                           [](const DirEntry* a, const DirEntry* b) { return a->hostName < b->hostName; });
}

std::string DirListing::stable_name(const DirEntry& e) const {
  const std::string& whole = e.longUpper;
  if (whole.empty() || whole == e.dosName || whole[0] == '.') return e.dosName;
  if (whole.find_first_of(" *?\\/:;,+=[]\"<>|") != std::string::npos) return e.dosName;
  auto same = byLong_.find(whole);
  size_t named = (same == byLong_.end() ? 0 : same->second.size()) + byDos_.count(whole);
  return named == 1 ? whole : e.dosName;
}

void DirListing::for_each(const std::function<void(const DirEntry&)>& visit) const {
  for (const auto& kv : byHost_) visit(kv.second);
}

DirEntry* DirListing::place(const std::string& hostName, bool isDir) {
  DirEntry& e = byHost_[hostName];
  e.hostName = hostName;
  e.isDir = isDir;
  e.longUpper = host_name_upper(hostName);
  return &e;
}

// A name that is its own 8.3 name gets it, unless another such name has it already (a
// clash of case: the one that was there first keeps it).
bool DirListing::takes_own_name(const std::string& longUpper) const {
  if (longUpper.empty() || !fits_8_3(longUpper)) return false;
  auto held = byDos_.find(longUpper);
  return held == byDos_.end() || held->second->dosName != held->second->longUpper;
}

// The entry takes its own 8.3 name; an entry that had it as an alias is returned, without
// a DOS name for now.
DirEntry* DirListing::claim_own_name(DirEntry* e) {
  DirEntry* displaced = nullptr;
  if (auto held = byDos_.find(e->longUpper); held != byDos_.end()) {
    displaced = held->second;
    unindex(displaced);
    displaced->dosName.clear();
    aliases_.forget();
  }
  set_dos_name(e, e->longUpper);
  return displaced;
}

void DirListing::set_dos_name(DirEntry* e, std::string name) {
  e->dosName = std::move(name);
  byDos_[e->dosName] = e;
  // Only names that are not their own DOS name need a way in by the whole name: the
  // others are found by their DOS name.
  if (!e->longUpper.empty() && e->longUpper != e->dosName) byLong_[e->longUpper].push_back(e);
}

void DirListing::give_alias(DirEntry* e) {
  set_dos_name(e, aliases_.next(e->hostName, [this](const std::string& n) { return byDos_.count(n) > 0; }));
}

void DirListing::unindex(DirEntry* e) {
  if (auto it = byDos_.find(e->dosName); it != byDos_.end() && it->second == e) byDos_.erase(it);
  if (e->longUpper == e->dosName) return;
  if (auto it = byLong_.find(e->longUpper); it != byLong_.end()) {
    std::erase(it->second, e);
    if (it->second.empty()) byLong_.erase(it);
  }
}

}  // namespace dos
