// tirvatsr's modes: the recorder itself, stopping it, history, one multiplex call.
#pragma once

#include "tsr/service/options.h"

namespace tsr {

// Each returns the program's exit status.
int run_recorder(const Options& o);
int run_stop(const Options& o);
int run_make_history(const Options& o);
int run_call(const Options& o);
int run_write_unit(const Options& o);

}  // namespace tsr
