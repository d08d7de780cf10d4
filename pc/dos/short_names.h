// DOS names of host folder entries. A host name that fits 8.3 (once in code page 866
// capitals) keeps it; any other gets an alias NAME~N.EXT with the lowest free N.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace dos {

struct DirEntry {
  std::string hostName;   // as on the host (UTF-8)
  std::string dosName;    // 8.3 in code page 866 capitals, or the alias
  std::string longUpper;  // the whole host name in code page 866 capitals ("" if it has no such form)
  bool isDir = false;
};

struct HostName {
  std::string name;
  bool isDir;
};

// True for a code page 866 name that is a valid 8.3 name (any case).
bool fits_8_3(std::string_view cp866Name);

// The whole host name in code page 866 capitals, "" when some character has no such form.
std::string host_name_upper(const std::string& host);

// NAME~N.EXT aliases, numbered per stem. Each stem remembers where its last search
// ended, so many long names of one stem do not search from 1 every time.
class AliasNumbers {
 public:
  // The first alias of the host name for which taken(alias) is false.
  template <typename Taken>
  std::string next(const std::string& host, const Taken& taken) {
    Stem s = stem_of(host);
    unsigned& n = from_[s.base + '.' + s.ext];
    for (n = n ? n : 1;; ++n) {
      std::string name = alias_of(s, n);
      if (!taken(name)) {
        ++n;
        return name;
      }
    }
  }
  // A DOS name was freed: searches start at 1 again.
  void forget() { from_.clear(); }

 private:
  struct Stem {
    std::string base, ext;
  };
  static Stem stem_of(const std::string& host);
  static std::string alias_of(const Stem& s, unsigned n);
  std::unordered_map<std::string, unsigned> from_;
};

}  // namespace dos
