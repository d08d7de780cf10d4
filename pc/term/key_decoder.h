// Terminal input to BIOS key words and mouse events.
//
// Bytes are pushed with the time they arrived and decoded by libtermkey (an abstract
// instance: it never touches the terminal). Time is passed in, never read, so the
// Esc-versus-Alt decision can be tested from byte strings and elapsed milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct TermKey TermKey;

namespace pc::term {

struct InputEvent {
  enum class Kind : uint8_t { Key, MouseDown, MouseUp, MouseMove, Suspend } kind = Kind::Key;
  uint16_t word = 0;     // Key: scan << 8 | character
  int button = 0;        // Mouse: 0 left, 1 right, 2 middle
  int row = 0, col = 0;  // Mouse: text cell, from 0
};

class KeyDecoder {
 public:
  // term: the terminfo name (null: $TERM). waitMs: how long a lone Esc may wait for the
  // rest of a sequence before it counts as the Esc key.
  explicit KeyDecoder(const char* term = nullptr, int waitMs = 25);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void push(const char* bytes, size_t n, uint64_t nowMs);
  // Appends every event that is complete at nowMs.
  void decode(uint64_t nowMs, std::vector<InputEvent>* out);
  // Milliseconds until decode() should be called again to settle a waiting prefix; -1 if none.
  int settle_in(uint64_t nowMs) const;
  bool ok() const { return tk_ != nullptr; }

 private:
  // The bytes without the C1 controls a terminal never sends for a key, into kept_.
  void drop_c1(const char* bytes, size_t n);
  void feed(const char* bytes, size_t n);
  // Every key held, a waiting prefix included, into out.
  void drain(std::vector<InputEvent>* out);

  TermKey* tk_ = nullptr;
  std::vector<InputEvent> ready_;  // decoded early (before a lone Esc was settled), not yet handed out
  bool lastByteEsc_ = false;
  std::string kept_;
  int utf8Left_ = 0;         // continuation bytes the UTF-8 character under way still has
  bool leadC2Held_ = false;  // C2h waits: before 80h..9Fh it makes a C1 control
  int waitMs_;
  uint64_t lastPushMs_ = 0;
  bool prefixWaiting_ = false;
};

}  // namespace pc::term
