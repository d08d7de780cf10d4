/*
 * Turns DOS or host path text into a drive, a root flag and components, and back into text,
 * without touching the disk or shared state. parse_dos_path splits first and folds only rooted
 * paths. A relative path keeps its '..' steps, so that a caller can fold them onto a current
 * directory with fold_components.
 */
#include "pc/dos/dos_path.h"

namespace dos {

char cp866_upper(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return char(b - 32);
  // The small Cyrillic letters lie in two separate runs, so each needs its own offset: 0xA0 goes
  // to 0x80, 0xE0 to 0x90.
  if (b >= 0xA0 && b <= 0xAF) return char(b - 0x20);  // а..п -> А..П
  if (b >= 0xE0 && b <= 0xEF) return char(b - 0x50);  // р..я -> Р..Я
  if (b == 0xF1) return char(0xF0);                   // ё -> Ё
  return c;
}

std::string cp866_upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = cp866_upper(c);
  return r;
}

void fold_components(std::vector<std::string>* base, const std::vector<std::string>& rel, bool* upFromRoot) {
  for (const std::string& p : rel) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (base->empty()) {
        if (upFromRoot) *upFromRoot = true;
      } else {
        base->pop_back();
      }
      continue;
    }
    base->push_back(p);
  }
}

bool parse_dos_path(std::string_view path, DosPathParts* out) {
  *out = DosPathParts{};
  if (path.empty()) return false;
  size_t i = 0;
  if (path[0] == '/') {
    out->host = true;
    out->rooted = true;
  } else if (path.size() >= 2 && path[1] == ':') {
    char l = cp866_upper(path[0]);
    // A path such as "1:X" is refused too; out is already reset, so no old values remain in it.
    if (l < 'A' || l > 'Z') return false;
    out->drive = l - 'A';
    i = 2;
    if (i < path.size() && (path[i] == '\\' || path[i] == '/')) out->rooted = true;
  } else if (path[0] == '\\') {
    out->rooted = true;
  }
  std::vector<std::string> raw;
  std::string cur;
  // The extra step at i == path.size() closes the last component, which may have no separator
  // after it.
  for (; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (!cur.empty()) {
        // A name of three dots shrinks to "." here and is then skipped as one.
        if (cur != "." && cur != ".." && !out->host)
          while (cur.size() > 1 && cur.back() == '.') cur.pop_back();
        raw.push_back(cur);
      }
      cur.clear();
    } else {
      cur += path[i];
    }
  }
  fold_components(&out->parts, raw, &out->upFromRoot);
  if (!out->rooted) {
    // A relative path keeps its leading '..' steps for folding onto the current directory.
    out->parts.clear();
    out->upFromRoot = false;
    for (const std::string& p : raw) {
      if (p == ".") continue;
      out->parts.push_back(p);
    }
  }
  return true;
}

std::string format_dos_path(int drive, const std::vector<std::string>& parts) {
  std::string s;
  s += char('A' + drive);
  s += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '\\';
    s += parts[i];
  }
  return s;
}

// The first dot cuts the name before one final colon is dropped: "prn.txt" gives PRN, "LPT1:"
// gives LPT1.
DeviceName device_of_name(std::string_view name) {
  std::string base = cp866_upper(name.substr(0, name.find('.')));
  if (!base.empty() && base.back() == ':') base.pop_back();
  struct Entry {
    const char* name;
    DeviceName dev;
  };
  static constexpr Entry DEVICES[] = {
      {"PRN", DeviceName::Prn}, {"LPT1", DeviceName::Lpt1}, {"NUL", DeviceName::Nul}, {"CON", DeviceName::Con}};
  for (const Entry& e : DEVICES)
    if (base == e.name) return e.dev;
  return DeviceName::None;
}

}  // namespace dos
