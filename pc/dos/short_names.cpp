#include "pc/dos/short_names.h"

#include <algorithm>
#include <unordered_set>

#include "pc/cp866.h"
#include "pc/dos/dos_path.h"

namespace dos {
namespace {

bool valid_char(unsigned char c) {
  if (c >= 0x80) return c != 0xFF;  // code page 866 letters and graphics; FFh is a blank
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}

// Host name in code page 866, or "" when some character has no code page 866 form.
std::string cp866_form(const std::string& host) {
  int bad = 0;
  std::string s = cp866::from_utf8(host, &bad);
  return bad ? std::string() : s;
}

std::string alias_field(std::string_view text, size_t width) {
  std::string r;
  for (char c : text) {
    if (r.size() == width) break;
    if (valid_char(static_cast<unsigned char>(c))) r += cp866_upper(c);
  }
  return r;
}

std::string make_alias(const std::string& host, const std::unordered_set<std::string>& taken) {
  // Leading dots (host hidden files) are not part of the name.
  std::string s = cp866::from_utf8(host);
  size_t lead = s.find_first_not_of('.');
  s = lead == std::string::npos ? std::string() : s.substr(lead);
  size_t dot = s.rfind('.');
  std::string base = alias_field(std::string_view(s).substr(0, dot), 8);
  std::string ext = dot == std::string::npos ? std::string() : alias_field(std::string_view(s).substr(dot + 1), 3);
  if (base.empty()) base.assign(1, '_');
  for (unsigned n = 1;; ++n) {
    std::string tail = "~" + std::to_string(n);
    std::string name = base.substr(0, 8 - std::min<size_t>(tail.size(), 7)) + tail;
    if (!ext.empty()) name += "." + ext;
    if (!taken.count(name)) return name;
  }
}

}  // namespace

bool fits_8_3(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is not a stored form
  for (char c : base)
    if (!valid_char(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!valid_char(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<DirEntry> assign_short_names(std::vector<HostName> names) {
  std::sort(names.begin(), names.end(), [](const HostName& a, const HostName& b) { return a.name < b.name; });
  std::vector<DirEntry> out(names.size());
  std::unordered_set<std::string> taken;
  // First every name that is its own 8.3 name (the first in sort order wins a clash of case).
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].hostName = names[i].name;
    out[i].isDir = names[i].isDir;
    std::string cp = cp866_form(names[i].name);
    out[i].longUpper = cp866_upper(cp);
    if (!cp.empty() && fits_8_3(cp) && !taken.count(out[i].longUpper)) {
      out[i].dosName = out[i].longUpper;
      taken.insert(out[i].dosName);
    }
  }
  for (DirEntry& e : out) {
    if (!e.dosName.empty()) continue;
    e.dosName = make_alias(e.hostName, taken);
    taken.insert(e.dosName);
  }
  return out;
}

}  // namespace dos
