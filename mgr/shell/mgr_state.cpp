/*
 * Holds the program's single shared state record and resets it to defaults.
 */
#include "mgr/shell/mgr_state.h"

MgrState g_mgr;

void mgr_reset() { g_mgr = MgrState{}; }
