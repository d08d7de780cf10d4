// One host folder's entries with their DOS names, kept up to date by what changes rather
// than built again. A whole reading gives every name the DOS name it would get in a
// folder read for the first time: the 8.3 names first, in host-name order, then the
// aliases in that order. Later changes leave the DOS names of the remaining entries as
// they are, with one exception: a name that is its own 8.3 name takes it from an alias.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/dos/short_names.h"

namespace dos {

class DirListing {
 public:
  // A new reading of the folder: entries of names still there keep their DOS names.
  void merge(std::vector<HostName> names);
  // The name exists on the host (it came, or it became a folder or a file).
  void put(const std::string& hostName, bool isDir);
  void erase(const std::string& hostName);

  // The entry a path component names: exact host name, DOS name or the whole name in
  // capitals. hostComp: the component is host text (UTF-8), else code page 866.
  const DirEntry* find(std::string_view comp, bool hostComp) const;
  // The DOS name a path built by the layer itself keeps for an entry: its own 8.3 name,
  // or for a long host name the whole name in capitals when that names it alone. A
  // NAME~N alias depends on the neighbours with the same stem (from one run to the
  // next); the whole name does not, so the program's own folder and the start-up
  // directory keep pointing where they did.
  std::string stable_name(const DirEntry& e) const;

  size_t size() const { return byHost_.size(); }
  // Entries in host-name order (bytewise).
  void for_each(const std::function<void(const DirEntry&)>& visit) const;

 private:
  DirEntry* place(const std::string& hostName, bool isDir);
  bool takes_own_name(const std::string& longUpper) const;
  DirEntry* claim_own_name(DirEntry* e);
  void set_dos_name(DirEntry* e, std::string name);
  void give_alias(DirEntry* e);
  void unindex(DirEntry* e);

  std::map<std::string, DirEntry, std::less<>> byHost_;
  std::unordered_map<std::string, DirEntry*> byDos_;
  std::unordered_map<std::string, std::vector<DirEntry*>> byLong_;  // aliased entries, usually one each
  AliasNumbers aliases_;
};

}  // namespace dos
