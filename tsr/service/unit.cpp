/*
 * Builds the unit's text from a template and installs it in the folder. unit_write gets the text
 * from unit_text first, so an unusable folder fails before any file is created. It then fills a
 * temporary file and renames it into place.
 */
#include "tsr/service/unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tsr_unit_template.h"

namespace tsr {
namespace {

// What the unit file's reader makes special: specifiers (%) everywhere, variables ($) in
// a command's arguments; quotes, backslashes and line breaks would end or bend a value.
constexpr char SPECIFIER = '%';
constexpr char VARIABLE = '$';

bool nameable(const std::string& folder) {
  for (unsigned char c : folder)
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string doubled(const std::string& s, char special) {
  std::string r;
  for (char c : s) {
    if (c == special) r += c;
    r += c;
  }
  return r;
}

// Searching resumes after the inserted text, so a replacement that contains the searched mark
// cannot loop forever.
void replace_all(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

int unit_text(const std::string& folder, std::string& out, std::string* err) {
  if (!nameable(folder)) {
    *err = "tirvatsr.service cannot name " + folder +
           ": choose a folder without quotes, backslashes or control characters";
    return -1;
  }
  std::string named = doubled(folder, SPECIFIER);
  out = UNIT_TEMPLATE;
  // Each mark needs its own escaping: for /a%b$c, @ARG@ becomes /a%%b$$c, @PREFIX@ /a%%b$c, and
  // @FOLDER@ stays /a%b$c.
  replace_all(out, "@ARG@", doubled(named, VARIABLE));
  replace_all(out, "@PREFIX@", named);
  replace_all(out, "@FOLDER@", folder);
  return 0;
}

int unit_write(const std::string& folder, std::string* err) {
  std::string text;
  if (unit_text(folder, text, err) != 0) return -1;
  std::string path = folder + "/tirvatsr.service";
  std::string temp = folder + "/.tirvatsr.service." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    *err = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  // Mode 0644 whatever the umask: systemd and the administrator read it.
  bool ok = fchmod(fd, 0644) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  // A short write need not set errno, hence the fallback to ENOSPC.
  int saved = ok ? 0 : errno ? errno : ENOSPC;
  // A close error counts only if nothing failed earlier, so the first cause is reported.
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  // Both names are in one folder, so the rename replaces the old unit in one step.
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false, saved = errno;
  if (!ok) {
    unlink(temp.c_str());
    *err = "cannot write " + path + ": " + std::strerror(saved);
    return -1;
  }
  return 0;
}

}  // namespace tsr
