/*
 * Turns a printer setting into a target by matching its prefix against a small table. What follows
 * the prefix is kept as the path, except for a command, which a quote-aware splitter cuts into
 * words. Both parsers reset their output first, and a false result can leave it partly filled.
 */
#include "pc/printer_target.h"

#include <cctype>

namespace pc {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether text starts with word, letters compared without case.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  // Only text is lowered, so word must be given in lower case.
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

}  // namespace

bool split_command_words(std::string_view text, std::vector<std::string>* words) {
  words->clear();
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;  // '' is an empty argument
    } else if (is_blank(c)) {
      // The flag decides, not the word's length: a '' b gives three words, while a run of blanks
      // adds none.
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote) return false;
  if (inWord) words->push_back(word);
  return true;
}

bool parse_printer_target(std::string_view setting, PrinterTarget* out) {
  *out = PrinterTarget{};
  struct Form {
    std::string_view word;
    PrinterTarget::Kind kind;
  };
  static constexpr Form FORMS[] = {{"lp:", PrinterTarget::Kind::Lp},
                                   {"file:", PrinterTarget::Kind::File},
                                   {"device:", PrinterTarget::Kind::Device},
                                   {"command:", PrinterTarget::Kind::Command}};
  // The size test keeps "lpx" from passing as plain lp; it then matches no form, as those include
  // the colon.
  if (setting.empty() || (setting.size() == 2 && starts_with_word(setting, "lp"))) return true;
  for (const Form& f : FORMS) {
    if (!starts_with_word(setting, f.word)) continue;
    std::string_view rest = setting.substr(f.word.size());
    out->kind = f.kind;
    if (f.kind == PrinterTarget::Kind::Command) return split_command_words(rest, &out->argv) && !out->argv.empty();
    out->path = std::string(rest);
    // A bare "lp:" or "file:" ends here as false.
    return !out->path.empty();
  }
  return false;
}

}  // namespace pc
