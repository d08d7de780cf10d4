/*
 * Holds the log viewer's one state record and resets it to defaults.
 */
#include "mgr/logview/logview_state.h"

LogViewState g_lv;

void logview_reset() { g_lv = LogViewState{}; }
