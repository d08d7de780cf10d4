// DOS names of host folder entries. A host name that fits 8.3 (once in code page 866
// capitals) keeps it; any other gets an alias NAME~N.EXT. The host names are sorted
// bytewise first, so the same folder always gives the same aliases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DirEntry {
  std::string hostName;   // as on the host (UTF-8)
  std::string dosName;    // 8.3 in code page 866 capitals, or the alias
  std::string longUpper;  // the whole host name in code page 866 capitals ("" if it has no such form)
  bool isDir = false;
};

// True for a code page 866 name that is a valid 8.3 name (any case).
bool fits_8_3(std::string_view cp866Name);

// Names in, entries sorted by host name with their DOS names out.
struct HostName { std::string name; bool isDir; };
std::vector<DirEntry> assign_short_names(std::vector<HostName> names);

}  // namespace dos
