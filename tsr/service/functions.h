// The recorder's side of INT 2Fh AH = D8h: every function tirvamgr calls.
//
//   00h  installation check        AL = FFh
//   01h  live reading               AL = FFh, BX = period with calibration, CX = no-input flag
//                                   (FFFFh only before the first cycle was measured)
//   02h  last buffered reading      AL = FFh, BX = period (FFFFh: none yet or no voltage),
//                                   CX = 1 when that reading was the loss of the voltage
//   03h  flush                      AL = FFh once the buffer is in the day file
//   10h/11h 12h/13h 1Dh/1Eh 14h/15h 16h/17h 18h/19h 1Fh/20h
//        get (BX = value) / set (from BX) of the seven parameters, AL = FFh
//   1Ah  recording off, 1Bh on      AL = FFh
//   1Ch  status                     AL = FFh, BX = status word (recorder.h)
// Any other function leaves the registers as they came, as an unanswered interrupt.
#pragma once

#include "common/resident_protocol.h"
#include "pc/mux.h"
#include "tsr/record/recorder.h"

namespace tsr {

void recorder_answer(Recorder& r, mux::Regs& regs);
// The same as a server handler (ctx is the Recorder).
void recorder_answer_cb(void* ctx, mux::Regs& regs);

// Queries that answer from the recorder's state alone and that an idle loop asks on
// every pass: published, so that asking costs neither side a wake.
constexpr uint8_t PUBLISHED_QUERIES[] = {RES_READING_CALIBRATED, RES_READING_BUFFERED, RES_STATUS};

}  // namespace tsr
