// Handing the viewer's range to the graph program (F3) and the drawing export (F4).
#pragma once

#include <cstdint>

#include "mgr/shell/mgr_state.h"

// A program run with an argument vector; text is the command line it stands for.
struct LaunchCommand {
  char text[192] = {};
  char args[6][24] = {};
  int argc = 0;
};

// "%stirvaplt.exe dd/mm/yyyy hh:mm:ss dd/mm/yyyy hh:mm:ss upper lower".
void graph_command(const char* programDir, const ViewerState& v, const Settings& s, LaunchCommand* c);
// "tirvadrw.exe dd.mm.yyyy  endTicks startTicks highest-mHz lowest-mHz".
void export_command(const DayDate& endDate, uint32_t startTicks, uint32_t endTicks, const Settings& s,
                    LaunchCommand* c);
// Milliherz of a filter period; period 0 reads as 99.999 Hz, as in the table.
uint32_t filter_mhz(uint16_t period);

// F3: starts tirvaplt from the program folder; the next focus (1).
int launch_graph();
// F4: composes the drawing-export command line (g_lv.exportLine), runs tirvadrw from
// the program folder with the viewer kept on the screen, and shows in a message box the
// drawings it wrote or what went wrong; the next focus (1).
int compose_export_command();
