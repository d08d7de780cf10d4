// A PC's screen shows video memory the moment it is written; the terminal back end shows
// it in frames, drawn when the program polls its input. Services that a program at work
// keeps calling between polls (file reads and writes, directory searches) pass through
// busy_point(), where the back end may draw a frame too, so what was written before long
// work (a wait text, a progress figure) shows while the work goes on.
#pragma once

namespace pc {

using BusyHook = void (*)();

struct BusyPoints {
  BusyHook hook = nullptr;
  unsigned calls = 0;
};
extern BusyPoints g_busyPoints;

// The hook is asked only every so many points: a record read can take nanoseconds.
constexpr unsigned BUSY_POINTS_PER_LOOK = 32;

inline void busy_point() {
  BusyPoints& b = g_busyPoints;
  if (b.hook && ++b.calls >= BUSY_POINTS_PER_LOOK) {
    b.calls = 0;
    b.hook();
  }
}

// The back end's hook (null: none).
void busy_point_set_hook(BusyHook hook);

}  // namespace pc
