// The console (handles 0-2 and AH=02h): code page 866 bytes shown in the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// Writes code page 866 bytes to host fd 1 or 2; returns n.
int32_t console_write(int fd, const void* buf, uint32_t n);

// Text another program of the layer wrote to its console, in code page 866 again.
std::string console_text_to_cp866(std::string_view text);

// What a locale's character set name asks for: UTF-8 (also for the plain C/POSIX
// locale, whose terminals are UTF-8 nowadays), another set through iconv, or the bytes.
enum class ConsoleCharsetKind { Utf8, Other };
ConsoleCharsetKind console_charset_kind(std::string_view codeset);

}  // namespace dos
