// Centred message box with two buttons.
#pragma once

#include <cstdint>
#include <type_traits>

#include "pc/checked_format.h"

enum : uint16_t { MSG_RETRY_CANCEL = 1, MSG_CONTINUE_CANCEL = 2, MSG_WARNING = 0x8000 };
// The longest text a box is given, its terminating NUL included; more is cut off.
constexpr int MSG_BOX_TEXT_SIZE = 512;

// msg_box answers.
constexpr int MSG_ANSWER_LEFT = 0;  // " ПОВТОРИТЬ " or " ПРОДОЛЖИТЬ "; also every answer of a quiet box
constexpr int MSG_ANSWER_CANCEL = 1;  // " ОТМЕНИТЬ "
constexpr int MSG_ANSWER_ESC = -1;

// Message box modes: shown, or quiet (no box, the answer is MSG_ANSWER_LEFT at once).
constexpr uint16_t MSG_BOXES_SHOWN = 0;
constexpr uint16_t MSG_BOXES_QUIET = 1;

uint16_t msg_box_mode();
void msg_box_set_mode(uint16_t mode);

// Keeps message boxes quiet while it lives, and gives back the mode it found.
class QuietMsgBoxes {
 public:
  QuietMsgBoxes() : saved_(msg_box_mode()) { msg_box_set_mode(MSG_BOXES_QUIET); }
  ~QuietMsgBoxes() { msg_box_set_mode(saved_); }
  QuietMsgBoxes(const QuietMsgBoxes&) = delete;
  QuietMsgBoxes& operator=(const QuietMsgBoxes&) = delete;

 private:
  uint16_t saved_;
};

// The box for a finished text, its lines ended by '\n'.
int msg_box_text(uint16_t kind, const char* text);

// The box for a format and its arguments, the format checked against them while compiling.
template <class... Args>
int msg_box(uint16_t kind, FormatOf<std::type_identity_t<Args>...> format, Args... args) {
  char text[MSG_BOX_TEXT_SIZE];
  checked_snprintf(text, sizeof text, format, args...);
  return msg_box_text(kind, text);
}
