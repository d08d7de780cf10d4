// TIRVAEXP's console: its one-line messages and the usage text, in code page 866
// through the DOS console, and the command-line words as DOS-layer path text.
#pragma once

#include <string>

enum class DbfMessage { CannotOpen, CannotCreate, WriteError };

// Prints the message with the path (DOS-layer path text) in place of %s.
void dbf_message(DbfMessage m, const std::string& path);
void dbf_usage();

// A command-line word (the user's UTF-8, or raw code page 866 bytes) as path text for
// the DOS layer: host paths ("/...") keep their bytes, DOS paths become code page 866.
// False when the word holds a character code page 866 cannot spell.
bool dbf_arg_to_path(const char* arg, std::string* out);
