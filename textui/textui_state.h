// Everything the toolkit keeps for the whole run, in one place, with a reset for tests.
#pragma once

#include <cstdint>

#include "textui/input.h"
#include "textui/line_edit.h"
#include "textui/screen.h"
#include "pc/dos.h"

struct TextUiState {
  ScreenInfo screen;
  MouseState mouse;
  KeyboardState kbd;
  EditState edit;
  uint16_t msgBoxMode = 0;          // MsgBoxMode: 0 boxes shown, 1 suppressed (answer 0)
  const char* helpText = nullptr;   // current help page, or none
  const char* helpTitle = nullptr;  // " СПРАВКА " when null
  uint8_t helpOpen = 0;
  uint16_t instructionsTop = 0;  // remembered top line of the operator instructions
  // Set by the program: the folder of the program (ends in '\') for instreg.txt,
  // and the critical-error handler the file picker installs.
  char programDir[82] = {};
  dos::CritHandler critHandler = nullptr;

  // Nesting of drawing operations that keep the mouse pointer hidden.
  int pointerHideDepth = 0;
  // The help line source: the text being shown and its current line.
  const char* helpSrcText = nullptr;
  uint32_t helpSrcLength = 0;
  const char* helpSrcLine = nullptr;
  int helpSrcFrameInner = 0;  // innerHeight of the help window
};

extern TextUiState g_tui;

void textui_reset();
