// Centred message box with two buttons.
#pragma once

#include <cstdint>

enum : uint16_t { MSG_RETRY_CANCEL = 1, MSG_CONTINUE_CANCEL = 2, MSG_WARNING = 0x8000 };

int msg_box(uint16_t kind, const char* format, ...);
