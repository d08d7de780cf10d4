// What the service program keeps for the whole run, grouped in one record.
#pragma once

#include <cstdint>

#include "mgr/shell/settings.h"
#include "pc/mux.h"
#include "textui/input.h"
#include "textui/screen.h"

struct DayDate {
  uint16_t year;
  uint8_t day;
  uint8_t month;
};
struct DayTime {
  uint8_t hour, minute, second;
};

// The log viewer's range; kept between openings, not saved.
struct ViewerState {
  DayDate startDate{};  // day 0: not yet set
  DayDate endDate{};
  DayTime startTime{0, 0, 0};
  DayTime endTime{24, 0, 0};
  uint8_t entryMinute = 0, entryHour = 0, entryHundredths = 0, entrySecond = 0;
  int focus = 1, lastFocus = 1;
};

struct MgrState {
  Settings settings{};
  NetStatus net{};
  ViewerState viewer{};

  // Paths, built once from the program's own DOS path.
  char programPath[128] = {};
  char programDir[82] = {};  // ends in '\'
  char settingsPath[128] = {};
  char netStatusPath[128] = {};
  char dayFilePath[82] = {};  // current day-file path, shared with the log viewer

  uint16_t residentPresent = 0;
  int currentItem = 2;
  int active = 0;
  const uint8_t* font8x8 = nullptr;

  // The four screen areas.
  TextWindow background, menuBar, mainArea, statusLine;
  Hotspot menuItems[4] = {};

  // Answers the multiplex calls in place of the recorder when set (tests).
  void (*muxHook)(mux::Regs&) = nullptr;

  // Tick deadlines: slot 0 table refresh / LAN client poll, slot 1 LAN server flush.
  uint32_t deadline[2] = {0, 0};
  uint32_t lastArmed = 0;

  // Live reading.
  char lastReading[32] = {};
  char lastClock[64] = {};
  uint32_t lastAnswerTicks = 0;  // BIOS ticks of the recorder's last answer to the status call
};

extern MgrState g_mgr;

void mgr_reset();

// The three roles in a local network; tested with the current values every time.
inline bool lan_client() { return g_mgr.settings.lanSupport != 0 && g_mgr.residentPresent == 0; }
inline bool lan_server() { return g_mgr.settings.lanSupport != 0 && g_mgr.residentPresent != 0; }
