/*
 * Converts console text between code page 866 and the character set of the user's locale, in both
 * directions. The first call either way picks one of three modes, UTF-8, iconv or raw bytes, and
 * keeps it in the shared DosState, so later calls skip the locale lookup. Output is converted in
 * memory and then written to the descriptor in full; captured text takes the reverse path and
 * comes back as a string.
 */
#include "pc/dos/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/dos/dos_state.h"

namespace dos {
namespace {

std::string upper_ascii(std::string_view s) {
  std::string r(s);
  // Only a-z change, whatever the locale: 'a' (97) becomes 'A' (65).
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

// The user's character set, without touching the program's own locale.
std::string user_codeset() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (!loc) return "";
  std::string cs = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return cs;
}

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t r = write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;  // a closed console loses the text, as a missing screen would
    // A write may take only part of the text, so the rest is offered again.
    p += r;
    n -= size_t(r);
  }
}

void choose_charset(DosState& s) {
  std::string cs = user_codeset();
  if (console_charset_kind(cs) == ConsoleCharsetKind::Utf8) {
    s.charset = ConsoleCharset::Utf8;
    return;
  }
  iconv_t cd = iconv_open((cs + "//TRANSLIT").c_str(), "CP866");
  // iconv doesn't know this set: bytes then pass unconverted both ways.
  if (cd == iconv_t(-1)) {
    s.charset = ConsoleCharset::Raw;
    return;
  }
  s.iconvDesc = cd;
  s.charset = ConsoleCharset::Iconv;
}

std::string through_iconv(void* desc, const char* p, size_t n) {
  iconv_t cd = static_cast<iconv_t>(desc);
  std::string out;
  char tmp[1024];
  char* in = const_cast<char*>(p);
  size_t left = n;
  while (left > 0) {
    char* o = tmp;
    size_t room = sizeof tmp;
    size_t r = iconv(cd, &in, &left, &o, &room);
    // Whatever was converted before an error is kept, so this comes before the check.
    out.append(tmp, size_t(o - tmp));
    // E2BIG only means tmp is full: 3000 bytes going to a single-byte set take rounds of 1024,
    // 1024 and 952.
    if (r == size_t(-1) && errno != E2BIG) {
      out += '?';  // a byte without a form in the user's set
      ++in;
      --left;
    }
  }
  return out;
}

}  // namespace

ConsoleCharsetKind console_charset_kind(std::string_view codeset) {
  std::string u = upper_ascii(codeset);
  if (u.empty() || u == "UTF-8" || u == "UTF8" || u == "ANSI_X3.4-1968" || u == "ASCII" || u == "US-ASCII")
    return ConsoleCharsetKind::Utf8;
  return ConsoleCharsetKind::Other;
}

int32_t console_write(int fd, const void* buf, uint32_t n) {
  DosState& s = dos_state();
  if (s.charset == ConsoleCharset::Unknown) choose_charset(s);
  const char* p = static_cast<const char*>(buf);
  switch (s.charset) {
    case ConsoleCharset::Utf8: {
      std::string u = cp866::to_utf8(std::string_view(p, n));
      write_all(fd, u.data(), u.size());
      break;
    }
    case ConsoleCharset::Iconv: {
      std::string u = through_iconv(s.iconvDesc, p, n);
      write_all(fd, u.data(), u.size());
      break;
    }
    default: write_all(fd, p, n); break;
  }
  // The full count is returned even if write_all gave up early.
  return int32_t(n);
}

std::string console_text_to_cp866(std::string_view text) {
  DosState& s = dos_state();
  if (s.charset == ConsoleCharset::Unknown) choose_charset(s);
  switch (s.charset) {
    case ConsoleCharset::Utf8: return cp866::from_utf8(text);
    case ConsoleCharset::Iconv: {
      // The kept descriptor converts from CP866 only, so this direction opens its own and closes
      // it after use.
      iconv_t cd = iconv_open("CP866//TRANSLIT", user_codeset().c_str());
      if (cd == iconv_t(-1)) return std::string(text);
      std::string out = through_iconv(cd, text.data(), text.size());
      iconv_close(cd);
      return out;
    }
    default: return std::string(text);
  }
}

void dos_putc(char c) { console_write(1, &c, 1); }

}  // namespace dos
