/*
 * Answers one call by the function number in al: a table of handlers is searched first, then the
 * get and set numbers of the parameter words. A handler works on the Recorder and the result
 * registers, while recorder_answer itself sets al. A number found in neither place leaves regs
 * untouched.
 */
#include "tsr/service/functions.h"

namespace tsr {
namespace {

// Empty because RES_ANSWERED in al is the whole reply.
void install_check(Recorder&, mux::Regs&) {}
void live_reading(Recorder& r, mux::Regs& x) {
  x.bx = r.livePeriodUs;
  x.cx = r.liveNoInput;
}
void last_buffered(Recorder& r, mux::Regs& x) {
  x.bx = r.lastBufferedUs;
  x.cx = r.lastBufferedNoInput;
}
void flush(Recorder& r, mux::Regs&) { recorder_flush(r); }
void recording_off(Recorder& r, mux::Regs&) { recorder_set_recording(r, false); }
void recording_on(Recorder& r, mux::Regs&) { recorder_set_recording(r, true); }
void status(Recorder& r, mux::Regs& x) { x.bx = recorder_status(r); }

struct Function {
  uint8_t code;
  void (*run)(Recorder&, mux::Regs&);
};
constexpr Function FUNCTIONS[] = {
    {RES_INSTALLED, install_check},
    {RES_READING_CALIBRATED, live_reading},
    {RES_READING_BUFFERED, last_buffered},
    {RES_FLUSH, flush},
    {RES_RECORDING_OFF, recording_off},
    {RES_RECORDING_ON, recording_on},
    {RES_STATUS, status},
};

}  // namespace

void recorder_answer(Recorder& r, mux::Regs& regs) {
  for (const Function& f : FUNCTIONS)
    if (f.code == regs.al) {
      // al is overwritten only after the handler returns, so a flush is not answered before
      // recorder_flush is done.
      f.run(r, regs);
      regs.al = RES_ANSWERED;
      return;
    }
  for (int w = 0; w < RES_PARAM_COUNT; ++w) {
    if (RES_PARAM_WORDS[w].get == regs.al) {
      regs.bx = params_word(r.params, w);
      regs.al = RES_ANSWERED;
      return;
    }
    if (RES_PARAM_WORDS[w].set == regs.al) {
      params_set_word(r.params, w, regs.bx);
      regs.al = RES_ANSWERED;
      return;
    }
  }
}

void recorder_answer_cb(void* ctx, mux::Regs& regs) { recorder_answer(*static_cast<Recorder*>(ctx), regs); }

}  // namespace tsr
