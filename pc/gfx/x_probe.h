// Whether the X server that DISPLAY names answers at all. Xlib waits for a server's first
// answer without end: one that takes the connection and never answers would hold the
// program before its window forever.
#pragma once

#include <string>

namespace gfx {

// Where a display name leads, as Xlib reads it: [protocol/][host]:number[.screen]. No
// host (or "unix") is the local socket, tried in the abstract namespace first; any other
// host is TCP port 6000 + number.
struct XDisplayAddress {
  bool local = true;
  std::string host;  // TCP
  int port = 0;
  std::string socketPath;  // local: /tmp/.X11-unix/X<number>
};
// false for a name it does not know how to reach (a socket path, DECnet, no number).
bool x_display_address(const char* display, XDisplayAddress* out);

enum class XAnswer { Answers, Silent, Unknown };
// Connects and sends the opening of the X protocol; Answers when the server says
// anything (even no) or closes within timeoutMs, Silent when it does not, Unknown when
// nothing could be reached (Xlib then fails by itself at once).
constexpr int X_ANSWER_TIMEOUT_MS = 5000;
XAnswer x_display_answers(const char* display, int timeoutMs = X_ANSWER_TIMEOUT_MS);

}  // namespace gfx
