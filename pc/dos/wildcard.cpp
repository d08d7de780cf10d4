/*
 * Matches DOS names against patterns by bringing both into the same blank-padded 11-character form
 * and comparing them position by position. wildcard_compile prepares the pattern and fcb_of_name
 * the name, so a caller with many names can compile the pattern once and use the overload that
 * takes two FcbName values.
 */
#include "pc/dos/wildcard.h"

#include "pc/dos/dos_path.h"

namespace dos {
namespace {

// Fills one FCB field from text; '*' fills the rest with '?' and ends the field.
void fill_field(std::string_view text, char* field, size_t width) {
  size_t o = 0;
  for (char c : text) {
    if (o == width) break;
    if (c == '*') {
      while (o < width) field[o++] = '?';
      // Text after the star is ignored within its field: "A*B" gives A and seven '?', the same as
      // "A*".
      break;
    }
    field[o++] = cp866_upper(c);
  }
  while (o < width) field[o++] = ' ';
}

}  // namespace

bool has_wildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

FcbName fcb_of_name(std::string_view name) {
  FcbName f;
  f.fill(' ');
  // Without this case the dot would be taken for the separator, and "." would come out as eleven
  // blanks.
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) f[i] = '.';
    return f;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  for (size_t i = 0; i < base.size() && i < 8; ++i) f[i] = cp866_upper(base[i]);
  for (size_t i = 0; i < ext.size() && i < 3; ++i) f[8 + i] = cp866_upper(ext[i]);
  return f;
}

bool wildcard_compile(std::string_view pattern, FcbName* out) {
  if (pattern.find_first_of("\\:/") != std::string_view::npos) return false;
  if (pattern == "." || pattern == "..") {
    *out = fcb_of_name(pattern);
    return true;
  }
  size_t dot = pattern.find('.');
  std::string_view base = pattern.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (base.empty() && ext.empty()) return false;
  fill_field(base, out->data(), 8);
  fill_field(ext, out->data() + 8, 3);
  return true;
}

// A '?' also accepts the blank padding, so "A?" matches both "A" and "AB" but not "ABC", whose
// third character meets a blank in the pattern.
bool wildcard_match(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool wildcard_match(std::string_view pattern, std::string_view name83) {
  FcbName p;
  return wildcard_compile(pattern, &p) && wildcard_match(p, fcb_of_name(name83));
}

}  // namespace dos
