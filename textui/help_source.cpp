/*
 * Serves a help text held in memory line by line, moving a current line kept in g_tui.
 * help_source_set must come first; it stores the pointer, not a copy, so the text has to outlive
 * its use. Lines are not terminated: callers get a start and a length.
 */
#include "textui/help_source.h"

#include <cstring>

#include "textui/textui_state.h"

namespace {

const char* text_end() { return g_tui.helpSrcText + g_tui.helpSrcLength; }

int line_length(const char* line) {
  const char* lf = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(text_end() - line)));
  return static_cast<int>((lf ? lf : text_end()) - line);
}

// The start of the line after line, or null when line is the last one.
const char* next_line(const char* line) {
  const char* after = line + line_length(line);
  if (after == text_end()) return nullptr;
  ++after;  // past the LF
  // An LF at the very end opens no further line: "a\nb\n" has two.
  return after == text_end() ? nullptr : after;
}

const char* previous_line(const char* line) {
  if (line == g_tui.helpSrcText) return nullptr;
  const char* p = line - 1;  // the LF ending the previous line
  while (p > g_tui.helpSrcText && p[-1] != '\n') --p;
  return p;
}

const char* last_line() {
  const char* line = g_tui.helpSrcText;
  for (const char* next = next_line(line); next; next = next_line(line)) line = next;
  return line;
}

int position_of(const char* line) {
  if (g_tui.helpSrcLength == 0) return 0;
  const uint32_t end = static_cast<uint32_t>(line - g_tui.helpSrcText) + static_cast<uint32_t>(line_length(line));
  // Scales the line's end to the frame: inner size 21, length 100 and end 49 give 20 * 50 / 100 =
  // 10.
  int pos = static_cast<int>(static_cast<uint32_t>(g_tui.helpSrcFrameInner - 1) * (end + 1) / g_tui.helpSrcLength);
  // Position 0 is kept for the first line.
  if (pos < 1 && line != g_tui.helpSrcText) pos = 1;
  return pos;
}

}  // namespace

void help_source_set(const char* text, int frameInner) {
  g_tui.helpSrcText = text;
  g_tui.helpSrcLength = static_cast<uint32_t>(strlen(text));
  g_tui.helpSrcLine = text;
  g_tui.helpSrcFrameInner = frameInner;
}

int help_source(const char** line, int mode, int step, int* position) {
  if (!g_tui.helpSrcText) {
    *line = nullptr;
    return LINE_PAST_END;
  }
  const char*& current = g_tui.helpSrcLine;
  if (mode < LINE_CURRENT) current = g_tui.helpSrcText;
  if (mode > LINE_CURRENT) current = last_line();
  // Steps already taken are kept when the text runs out, so current stays on the last line, and
  // *line is left unwritten.
  for (; step > 0; --step) {
    const char* next = next_line(current);
    if (!next) {
      *position = g_tui.helpSrcFrameInner;
      return LINE_PAST_END;
    }
    current = next;
  }
  for (; step < 0; ++step) {
    const char* previous = previous_line(current);
    if (!previous) {
      *position = 0;
      return LINE_PAST_END;
    }
    current = previous;
  }
  *line = current;
  *position = position_of(current);
  return line_length(current);
}
