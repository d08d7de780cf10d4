#include "mgr/shell/mgr_state.h"

MgrState mgr;

void mgr_reset() { mgr = MgrState{}; }
