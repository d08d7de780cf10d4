// The recorder link: INT 2Fh, AH = D8h.
#pragma once

#include <cstdint>

#include "common/resident_protocol.h"
#include "pc/mux.h"

// One INT 2Fh call, AH = D8h (or the test hook of g_mgr when set).
void res_call(mux::Regs& r);
// True, with the moment (pc::clock_host_ms) before which the recorder's reading and
// status stay as they are, when its link knows it.
bool res_answers_due(uint64_t* hostMs);

uint16_t res_check();
void res_flush();
void res_read_params();
void res_write_params();
int recorder_prompt(int variant);
int exit_prompt();  // 0 go on with the exit, non-zero: cancelled
