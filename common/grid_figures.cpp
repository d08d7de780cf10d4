/*
 * Zeroes both windows, so ten good slices precede the next RoCoF.
 */
#include "common/grid_figures.h"

void rocof_reset(RocofWindow* w) { *w = RocofWindow{}; }
