/*
 * Puts the converter's texts on the console and turns command-line words into path text. Messages
 * come from a table searched by id, with the path spliced in at %s, and go out through one DOS
 * write to handle 1. Arguments are tested for UTF-8 first, which decides whether they are
 * converted or passed through.
 */
#include "dbfconv/dbf_console.h"

#include <cstring>
#include <string_view>

#include "pc/cp866.h"
#include "pc/dos.h"

namespace {

struct MessageText {
  DbfMessage id;
  const char* format;  // one %s: the path
};
const MessageText MESSAGES[] = {
    {DbfMessage::CannotOpen, "Не могу открыть файл %s.\n"_cp},
    {DbfMessage::CannotCreate, "Не могу создать файл %s.\n"_cp},
    {DbfMessage::WriteError, "Ошибка записи в файл %s.\n"_cp},
};

const char* const USAGE =
    "Программа преобразования .FRQ файлов регистрации частоты\nв файлы формата DBase (.DBF).\n"
    "Запуск:\n TIRVAEXP.EXE  [имя .FRQ файла [имя выходного каталога]].\n"
    "Имя файла можно задавать с помощью шаблона (* или ?).\n"
    "Имя выходного каталога можно не задавать\n"_cp;

void console(std::string_view s) { dos::dos_write(1, s.data(), uint32_t(s.size())); }

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xD0 >> 5 is 6, so 2 bytes; 0x8D fits no pattern
    // and gives 0, which rejects the word.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

}  // namespace

void dbf_message(DbfMessage m, const std::string& path) {
  // Host paths carry host (UTF-8) names; the console takes code page 866.
  std::string shown = path.starts_with('/') ? cp866::from_utf8(path) : path;
  for (const MessageText& t : MESSAGES) {
    if (t.id != m) continue;
    std::string_view f(t.format);
    size_t at = f.find("%s");
    std::string line(f.substr(0, at));
    line += shown;
    line += f.substr(at + 2);
    console(line);
  }
}

void dbf_usage() { console(USAGE); }

bool dbf_arg_to_path(const char* arg, std::string* out) {
  std::string_view a(arg);
  // Bytes that are not valid UTF-8 are taken as code page 866 already, and converting them again
  // would garble the name.
  if (a.starts_with('/') || !valid_utf8(a)) {
    *out = std::string(a);
    return true;
  }
  int bad = 0;
  *out = cp866::from_utf8(a, &bad);
  // On false, *out has still been filled with the converted text.
  return bad == 0;
}
