#include "tsr/functions.h"

namespace tsr {
namespace {

constexpr uint8_t kAnswered = 0xFF;

// Get and set function of each parameter word, in word order.
struct ParamCodes {
  uint8_t get, set;
};
constexpr ParamCodes kParamCodes[kParamWords] = {
    {0x10, 0x11}, {0x12, 0x13}, {0x1D, 0x1E}, {0x14, 0x15}, {0x16, 0x17}, {0x18, 0x19}, {0x1F, 0x20}};

// Empty on purpose: the answer is the AL that recorder_answer sets after every handler.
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
constexpr Function kFunctions[] = {
    {0x00, install_check}, {0x01, live_reading},  {0x02, last_buffered}, {0x03, flush},
    {0x1A, recording_off}, {0x1B, recording_on}, {0x1C, status},
};

}  // namespace

void recorder_answer(Recorder& r, mux::Regs& regs) {
  for (const Function& f : kFunctions)
    if (f.code == regs.al) {
      f.run(r, regs);
      regs.al = kAnswered;
      return;
    }
  for (int w = 0; w < kParamWords; ++w) {
    if (kParamCodes[w].get == regs.al) {
      regs.bx = params_word(r.params, w);
      regs.al = kAnswered;
      return;
    }
    if (kParamCodes[w].set == regs.al) {
      params_set_word(r.params, w, regs.bx);
      regs.al = kAnswered;
      return;
    }
  }
}

void recorder_answer_cb(void* ctx, mux::Regs& regs) { recorder_answer(*static_cast<Recorder*>(ctx), regs); }

}  // namespace tsr
