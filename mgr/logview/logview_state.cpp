#include "mgr/logview/logview_state.h"

LogViewState lv;

void logview_reset() { lv = LogViewState{}; }
