/*
 * Turns host file names into DOS ones. A name is converted from UTF-8 to code page 866 first; it
 * is then either tested against the 8.3 form or cut down to a stem of filtered capitals that takes
 * a numbered tail. The search for a free number runs in next() in the header, which calls stem_of
 * once and alias_of for each number it tries.
 */
#include "pc/dos/short_names.h"

#include <algorithm>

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

std::string alias_field(std::string_view text, size_t width) {
  std::string r;
  for (char c : text) {
    if (r.size() == width) break;
    if (valid_char(static_cast<unsigned char>(c))) r += cp866_upper(c);
  }
  return r;
}

}  // namespace

bool fits_8_3(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The first dot splits the name, so a second dot falls into ext, where valid_char refuses it:
  // "A.B.C" does not fit.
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

std::string host_name_upper(const std::string& host) {
  int bad = 0;
  std::string s = cp866::from_utf8(host, &bad);
  return bad ? std::string() : cp866_upper(s);
}

AliasNumbers::Stem AliasNumbers::stem_of(const std::string& host) {
  // Leading dots (host hidden files) are not part of the name.
  std::string s = cp866::from_utf8(host);
  size_t lead = s.find_first_not_of('.');
  s = lead == std::string::npos ? std::string() : s.substr(lead);
  size_t dot = s.rfind('.');
  Stem r;
  // The last dot splits here, and alias_field drops the others: "archive.tar.gz" gives ARCHIVET
  // and GZ.
  r.base = alias_field(std::string_view(s).substr(0, dot), 8);
  if (dot != std::string::npos) r.ext = alias_field(std::string_view(s).substr(dot + 1), 3);
  if (r.base.empty()) r.base.assign(1, '_');
  return r;
}

std::string AliasNumbers::alias_of(const Stem& s, unsigned n) {
  std::string tail = "~" + std::to_string(n);
  // The tail eats into the stem: LONGFILE with n = 12 becomes LONGF~12. The cap at 7 keeps one
  // stem character and stops the unsigned subtraction from wrapping.
  std::string name = s.base.substr(0, 8 - std::min<size_t>(tail.size(), 7)) + tail;
  if (!s.ext.empty()) name += "." + s.ext;
  return name;
}

}  // namespace dos
