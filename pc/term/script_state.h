// The scripted machine: keys, clicks, pauses and calls that reach the program in
// order, on a virtual clock.
#pragma once

#include <cstdint>
#include <deque>

namespace pc::term {

struct ScriptEvent {
  enum class Kind : uint8_t { Key, Click, Wait, Call } kind = Kind::Key;
  uint16_t word = 0;            // Key
  int row = 0, col = 0;         // Click
  int button = 0;               // Click
  uint32_t ms = 0;              // Wait
  void (*fn)(void*) = nullptr;  // Call
  void* arg = nullptr;
};

struct ScriptState {
  std::deque<ScriptEvent> events;
  bool waitStarted = false;  // the front Wait is running
  uint64_t holdUntil = 0;    // machine ms at which it ends
  uint64_t nowMs = 0;        // ms since the machine started
  bool exhausted = false;
  int dryReads = 0;        // kbd_read calls answered with Esc after the script ran dry
  uint64_t dryIdleMs = 0;  // empty polls since the script ran dry
};

ScriptState& script_state();
void script_state_reset();

// Moves the virtual clock on (the scripted machine's time and the DOS/BIOS clock).
void script_advance(uint64_t ms);
// Hands over every event that is due: keys while the keyboard buffer has room; a click
// only once the keys before it have been read, and nothing after it in the same pass.
void script_deliver();

constexpr int DRY_READ_LIMIT = 10000;
// A polling loop left without script for this long (virtual ms) gets an Esc, like kbd_read.
constexpr uint64_t DRY_IDLE_LIMIT_MS = 60000;

}  // namespace pc::term
