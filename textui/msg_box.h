// Centred message box with two buttons.
#pragma once

#include <cstdint>

enum : uint16_t { MSG_RETRY_CANCEL = 1, MSG_CONTINUE_CANCEL = 2, MSG_WARNING = 0x8000 };

// msg_box answers.
constexpr int MSG_ANSWER_LEFT = 0;    // " ПОВТОРИТЬ " or " ПРОДОЛЖИТЬ "; also every answer of a quiet box
constexpr int MSG_ANSWER_CANCEL = 1;  // " ОТМЕНИТЬ "
constexpr int MSG_ANSWER_ESC = -1;

// Message box modes: shown, or quiet (no box, the answer is MSG_ANSWER_LEFT at once).
constexpr uint16_t MSG_BOXES_SHOWN = 0;
constexpr uint16_t MSG_BOXES_QUIET = 1;

int msg_box(uint16_t kind, const char* format, ...);
