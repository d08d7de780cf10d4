/*
 * Cuts a path into drive, directory, name and extension, which joined in that order give the
 * original text again, and rejoins chosen pieces into the output directory, search pattern and
 * input directory.
 */
#include "dbfconv/dbf_path.h"

namespace {

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

DbfPathParts dbf_split_path(std::string_view path) {
  DbfPathParts p;
  if (path.size() >= 2 && path[1] == ':' && is_drive_letter(path[0])) {
    p.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t lastSep = path.find_last_of("\\/");
  if (lastSep != std::string_view::npos) {
    p.dir = std::string(path.substr(0, lastSep + 1));
    path.remove_prefix(lastSep + 1);
  }
  size_t dot = path.find_last_of('.');
  // By now path is the last component alone. Without the test ".." would split into name "." and
  // extension ".".
  if (path == "." || path == ".." || dot == std::string_view::npos) {
    p.name = std::string(path);
  } else {
    p.name = std::string(path.substr(0, dot));
    p.ext = std::string(path.substr(dot));
  }
  return p;
}

std::string dbf_output_dir(std::string_view outArg) {
  DbfPathParts p = dbf_split_path(outArg);
  // "C:\OUT.D" becomes "C:\OUT\"; after a trailing separator the name is empty and the directory
  // is already complete.
  if (!p.name.empty()) {
    // Keep to the separator the argument uses, so a host path stays a host path.
    char sep = '\\';
    if (p.dir.find('\\') == std::string::npos && (p.dir.find('/') != std::string::npos || outArg.starts_with('/')))
      sep = '/';
    p.dir += p.name;
    p.dir += sep;
  }
  return p.drive + p.dir;
}

std::string dbf_input_pattern(std::string_view input) {
  DbfPathParts p = dbf_split_path(input);
  return p.drive + p.dir + p.name + ".FRQ";
}

std::string dbf_input_dir(std::string_view input) {
  DbfPathParts p = dbf_split_path(input);
  return p.drive + p.dir;
}

// With no dot, find gives npos and substr keeps the whole name.
std::string_view dbf_base_name(std::string_view foundName) { return foundName.substr(0, foundName.find('.')); }
