// The recorder link: detection, parameter transfer, flush and recording on/off.
#include "mgr/resident/resident.h"

#include <cstring>

#include "mgr/shell/mgr_state.h"
#include "pc/cp866.h"
#include "textui/msg_box.h"

namespace {

mux::Regs call(uint8_t function, uint16_t bx = 0) {
  mux::Regs r;
  r.al = function;
  r.bx = bx;
  res_call(r);
  return r;
}

void set_recording(bool on) { call(on ? RES_RECORDING_ON : RES_RECORDING_OFF); }

}  // namespace

void res_call(mux::Regs& r) {
  if (g_mgr.muxHook)
    g_mgr.muxHook(r);
  else
    mux::int2f_d8(r);
}

bool res_answers_due(uint64_t* hostMs) { return !g_mgr.muxHook && mux::answers_due(hostMs); }

uint16_t res_check() {
  uint16_t result = 0;
  if (call(RES_INSTALLED).al == RES_ANSWERED) {
    g_mgr.residentPresent = call(RES_READING_CALIBRATED).cx == RES_NO_READING ? 0 : 1;
    call(RES_FLUSH);
  } else if (mux::Refusal who; mux::link_refused(&who)) {
    // The recorder runs: loading it again would not help, joining its group does.
    result =
        uint16_t(msg_box(MSG_WARNING | MSG_CONTINUE_CANCEL,
                         "Регистратор TIRVATSR работает, но отказывает\n"
                         "пользователю %s: он не входит в группу %s.\n"
                         "Включение в группу: sudo usermod -aG %s %s\n"
                         "и новый вход в систему"_cp,
                         who.caller.c_str(), who.recorderGroup.c_str(), who.recorderGroup.c_str(), who.caller.c_str()));
  } else if (g_mgr.settings.lanSupport == 0) {
    result = uint16_t(msg_box(MSG_WARNING | MSG_CONTINUE_CANCEL, "%s",
                              "Для регистрации частоты необходимо\n"
                              "загрузить резидентную программу TIRVATSR.COM"_cp));
  }
  if (g_mgr.residentPresent == 1 && (call(RES_STATUS).bx & RES_STATUS_RECORDING_OFF)) {
    set_recording(recorder_prompt(1) == 0);
    result = 0;
  }
  return result;
}

void res_flush() {
  if (g_mgr.residentPresent == 1) call(RES_FLUSH);
}

void res_read_params() {
  if (g_mgr.residentPresent != 1) return;
  auto* bytes = reinterpret_cast<uint8_t*>(&g_mgr.settings);
  for (const ResidentParamWord& p : RES_PARAM_WORDS) {
    // BX goes out holding the word itself: a get that nobody answers (a recorder that
    // died or stalls) leaves the registers, and so the word, as they were.
    uint16_t v;
    std::memcpy(&v, bytes + p.offset, sizeof v);
    v = call(p.get, v).bx;
    std::memcpy(bytes + p.offset, &v, sizeof v);
  }
}

void res_write_params() {
  if (g_mgr.residentPresent != 1) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&g_mgr.settings);
  for (const ResidentParamWord& p : RES_PARAM_WORDS) {
    uint16_t v;
    std::memcpy(&v, bytes + p.offset, sizeof v);
    call(p.set, v);
  }
}

int exit_prompt() {
  if (lan_client()) return 0;
  int answer = recorder_prompt(0);
  if (answer < 0) return 1;    // Esc: the operator stays
  set_recording(answer == 0);  // sent whether or not a recorder listens
  return 0;
}
