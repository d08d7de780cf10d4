#include "tsr/sources/alsa_source.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tsr {
namespace {

constexpr unsigned WANTED_RATE = 48000;
constexpr unsigned BUFFER_US = 1000000;  // a second of slack for a busy machine
constexpr unsigned PERIOD_US = 10000;
constexpr snd_pcm_uframes_t CHUNK_FRAMES = 4096;
constexpr double RETRY_SEC = 1.0;
constexpr double STALL_SEC = 2.0;   // a paced device that delivers nothing is gone
constexpr double SETTLE_SEC = 3.0;  // the clock is measured this long before recording
// A paced device delivers at its rate, a pointer period or two at a time, after at most
// a start-up burst; one that is not paced hands out what is asked for, at once.
constexpr double FIRST_READ_SEC = 0.25;      // read at first: what a card can have by then
constexpr double PACED_GROWTH = 3.0;         // between polls a paced device grows no faster ...
constexpr double PACED_SLACK_SEC = 0.05;     // ... than this, plus a few pointer periods
constexpr double MAX_CORRECTION_PPM = 1000;  // beyond this it is no clock error

void quiet(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib reports on stderr by itself; the recorder says what matters once.
void silence_alsa_lib() {
  static bool done = false;
  if (!done) snd_lib_error_set_handler(quiet);
  done = true;
}

bool correcting(const AlsaState& a) {
  return !a.unpaced && clock_measured(a.clock) && std::fabs(clock_ppm(a.clock)) <= MAX_CORRECTION_PPM;
}

// The moment a frame of the current stream was captured.
double time_of(const AlsaState& a, double frame) {
  if (a.unpaced) return a.paceStart + (frame - double(a.paceBase)) / a.rate;
  return clock_time_of(a.clock, frame);
}

void hand_on(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats) {
  for (const MeterCycle& c : a.cycles) {
    double t = time_of(a, c.endSample - a.meterBase);
    if (t < a.lastCycleEnd) t = a.lastCycleEnd;
    if (t > now) t = now;
    a.lastCycleEnd = t;
    SourceCycle sc;
    sc.sample = sample_of_period(c.voltage, c.periodUs);
    sc.ageSec = now - t;
    out.push_back(sc);
  }
  stats.cycles += a.cycles.size();
  a.cycles.clear();
}

void no_input_until(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats) {
  double cycle = 1.0 / a.nominalHz;
  if (a.lastCycleEnd < 0) a.lastCycleEnd = now;
  for (; a.lastCycleEnd + cycle <= now; a.lastCycleEnd += cycle, ++stats.cycles) {
    SourceCycle sc;
    sc.sample = Sample{false, 0};
    sc.ageSec = now - (a.lastCycleEnd + cycle);
    out.push_back(sc);
  }
}

void close_pcm(AlsaState& a) {
  if (a.pcm) snd_pcm_close(a.pcm);
  a.pcm = nullptr;
}

bool set_up(AlsaState& a) {
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  int e = snd_pcm_hw_params_any(a.pcm, hw);
  if (e >= 0) e = snd_pcm_hw_params_set_access(a.pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (e >= 0) {
    a.s32 = snd_pcm_hw_params_test_format(a.pcm, hw, SND_PCM_FORMAT_S16_LE) < 0;
    e = snd_pcm_hw_params_set_format(a.pcm, hw, a.s32 ? SND_PCM_FORMAT_S32_LE : SND_PCM_FORMAT_S16_LE);
  }
  unsigned ch = 0, rate = WANTED_RATE, buffer = BUFFER_US, period = PERIOD_US;
  int dir = 0;
  if (e >= 0) e = snd_pcm_hw_params_set_channels_first(a.pcm, hw, &ch);
  if (e >= 0) e = snd_pcm_hw_params_set_rate_resample(a.pcm, hw, 0);
  if (e >= 0) e = snd_pcm_hw_params_set_rate_near(a.pcm, hw, &rate, &dir);
  if (e >= 0) snd_pcm_hw_params_set_buffer_time_near(a.pcm, hw, &buffer, &dir);
  if (e >= 0) snd_pcm_hw_params_set_period_time_near(a.pcm, hw, &period, &dir);
  if (e >= 0) e = snd_pcm_hw_params(a.pcm, hw);
  // Each pointer update stamped on the monotonic clock: pairs the capture clock can trust.
  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  if (e >= 0 && snd_pcm_sw_params_current(a.pcm, sw) >= 0) {
    snd_pcm_sw_params_set_tstamp_mode(a.pcm, sw, SND_PCM_TSTAMP_ENABLE);
    snd_pcm_sw_params_set_tstamp_type(a.pcm, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
    snd_pcm_sw_params(a.pcm, sw);
  }
  if (e >= 0) e = snd_pcm_prepare(a.pcm);
  if (e >= 0) e = snd_pcm_start(a.pcm);
  if (e < 0) {
    a.lastError = snd_strerror(e);
    return false;
  }
  a.rate = rate;
  a.channels = ch;
  return true;
}

// A new stream from the device: frames count from 0, the clock is measured again.
void start_stream(AlsaState& a, double now) {
  a.framesRead = 0;
  a.streamStart = now;
  a.lastData = now;
  a.unpaced = false;
  a.prevPoll = -1;
  a.polls = 0;
  clock_restart(a.clock);
}

bool try_open(AlsaState& a, double now, void (*say)(const std::string&)) {
  a.nextOpen = now + RETRY_SEC;
  int e = snd_pcm_open(&a.pcm, a.device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (e < 0) {
    a.pcm = nullptr;
    a.lastError = snd_strerror(e);
    return false;
  }
  if (!set_up(a)) {
    close_pcm(a);
    return false;
  }
  bool sameRate = a.clock.nominalRate == double(a.rate);
  if (!sameRate) clock_init(a.clock, a.rate);
  meter_init(a.meter, a.rate, a.nominalHz);
  a.meterBase = 0;
  start_stream(a, now);
  if (!a.lastError.empty() && say) say("alsa:" + a.device + (a.everOpened ? " is back" : " is open now"));
  a.lastError.clear();
  a.everOpened = true;
  return true;
}

void lose_device(AlsaState& a, double now, const std::string& why, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&)) {
  meter_finish(a.meter, a.cycles);
  hand_on(a, now, out, stats);
  close_pcm(a);
  a.lastError = why;
  a.nextOpen = now + RETRY_SEC;
  if (say) say("alsa:" + a.device + " is gone (" + why + "); no-input readings until it is back");
}

// After an overrun the device starts anew; the frames in between are lost.
void recover_overrun(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats) {
  double lastFrameAt = time_of(a, double(a.framesRead));
  double lostSec = now > lastFrameAt ? now - lastFrameAt : 0;
  meter_gap(a.meter, uint64_t(std::llround(lostSec * a.rate)), a.cycles);
  hand_on(a, now, out, stats);
  a.meterBase = double(a.meter.n);
  snd_pcm_prepare(a.pcm);
  snd_pcm_start(a.pcm);
  start_stream(a, now);
  ++stats.overruns;
}

// Handles a failed call; false when the device is gone.
bool handle_error(AlsaState& a, long e, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                  void (*say)(const std::string&)) {
  if (e == -EAGAIN) return true;
  if (e == -ESTRPIPE) {
    if (snd_pcm_resume(a.pcm) == 0) return true;
    e = -EPIPE;
  }
  if (e == -EPIPE) {
    recover_overrun(a, now, out, stats);
    return true;
  }
  lose_device(a, now, snd_strerror(int(e)), out, stats, say);
  return false;
}

void convert(AlsaState& a, size_t frames) {
  a.mono.resize(frames);
  size_t stride = a.channels;
  if (a.s32) {
    const int32_t* s = reinterpret_cast<const int32_t*>(a.raw.data());
    for (size_t i = 0; i < frames; ++i) a.mono[i] = float(double(s[i * stride]) / 2147483648.0);
  } else {
    const int16_t* s = reinterpret_cast<const int16_t*>(a.raw.data());
    for (size_t i = 0; i < frames; ++i) a.mono[i] = float(s[i * stride]) / 32768.0f;
  }
}

void read_device(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats,
                 void (*say)(const std::string&)) {
  snd_pcm_status_t* st;
  snd_pcm_status_alloca(&st);
  int e = snd_pcm_status(a.pcm, st);
  if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_XRUN) e = -EPIPE;
  if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_SUSPENDED) e = -ESTRPIPE;
  if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_DISCONNECTED) e = -ENODEV;
  if (e < 0) {
    handle_error(a, e, now, out, stats, say);
    return;
  }
  snd_pcm_sframes_t avail = snd_pcm_sframes_t(snd_pcm_status_get_avail(st));
  // The device's stamp of its pointer when it gives one, else the moment of asking.
  snd_htimestamp_t ht;
  snd_pcm_status_get_htstamp(st, &ht);
  double stamp = double(ht.tv_sec) + double(ht.tv_nsec) * 1e-9;
  if (!(stamp > now - 1.0 && stamp <= now)) stamp = now;
  snd_pcm_sframes_t left = alsa_read_budget(a, long(avail), stamp, now);
  size_t frameBytes = (a.s32 ? 4u : 2u) * a.channels;
  a.raw.resize(CHUNK_FRAMES * frameBytes);
  while (left > 0) {
    snd_pcm_uframes_t want = left < snd_pcm_sframes_t(CHUNK_FRAMES) ? snd_pcm_uframes_t(left) : CHUNK_FRAMES;
    std::memset(a.raw.data(), 0, want * frameBytes);  // a plugin at the end of its file leaves it as it was
    snd_pcm_sframes_t got = snd_pcm_readi(a.pcm, a.raw.data(), want);
    if (got < 0) {
      handle_error(a, got, now, out, stats, say);
      return;
    }
    if (got == 0) break;
    convert(a, size_t(got));
    meter_feed(a.meter, a.mono.data(), size_t(got), a.cycles);
    a.framesRead += uint64_t(got);
    a.lastData = now;
    left -= got;
  }
  if (!a.unpaced && now - a.lastData > STALL_SEC) {
    lose_device(a, now, "no more sound from it", out, stats, say);
    return;
  }
  meter_set_true_rate(a.meter, correcting(a) ? a.rate * (1 + clock_ppm(a.clock) * 1e-6) : double(a.rate));
  // Whether the device is paced shows at its second poll; the moments wait for that.
  if (++a.polls >= 2) hand_on(a, now, out, stats);
}

}  // namespace

long alsa_read_budget(AlsaState& a, long avail, double stamp, double now) {
  double captured = double(a.framesRead) + double(avail);
  if (!a.unpaced) {
    bool first = a.prevPoll < 0;
    bool paced = first || captured - a.prevCaptured <= a.rate * (PACED_GROWTH * (now - a.prevPoll) + PACED_SLACK_SEC);
    a.prevPoll = now;
    a.prevCaptured = captured;
    if (paced) {
      clock_observe(a.clock, stamp, captured);
      double firstMax = a.rate * (now - a.streamStart + FIRST_READ_SEC);
      return first && double(avail) > firstMax ? long(firstMax) : avail;
    }
    a.unpaced = true;
    a.paceStart = now;
    a.paceBase = a.framesRead;
  }
  double due = a.rate * (now - a.paceStart) - double(a.framesRead - a.paceBase);
  return due <= 0 ? 0 : due < double(avail) ? long(due) : avail;
}

int alsa_open(AlsaState& a, const std::string& device, double nominalHz, double now, std::string* err) {
  alsa_close(a);
  a = AlsaState{};
  if (device.empty()) {
    *err = "alsa: needs a device, e.g. alsa:default or alsa:hw:1,0 (arecord -l lists them)";
    return -1;
  }
  silence_alsa_lib();
  a.device = device;
  a.nominalHz = nominalHz;
  clock_init(a.clock, WANTED_RATE);
  if (!try_open(a, now, nullptr)) a.nextOpen = now;
  return 0;
}

void alsa_take(AlsaState& a, double now, std::vector<SourceCycle>& out, SourceStats& stats,
               void (*say)(const std::string&)) {
  if (!a.pcm && now >= a.nextOpen) {
    bool before = a.everOpened;
    if (try_open(a, now, say) && before) ++stats.reopens;
  }
  if (a.pcm) { read_device(a, now, out, stats, say); }
  if (!a.pcm) no_input_until(a, now, out, stats);
  stats.inputOpen = a.pcm != nullptr;
  stats.levelFs = a.pcm ? a.meter.amplitude : 0;
  stats.clockMeasured = correcting(a);
  stats.clockPpm = stats.clockMeasured ? clock_ppm(a.clock) : 0;
}

bool alsa_settling(const AlsaState& a, double now) {
  return a.pcm && !a.unpaced && !clock_measured(a.clock) && now - a.streamStart < SETTLE_SEC;
}

std::string alsa_describe(const AlsaState& a) {
  std::string name = "alsa:" + a.device;
  if (!a.pcm) return name + ", not open (" + a.lastError + "): no-input readings until it opens, tried every second";
  char b[200];
  std::snprintf(b, sizeof b, " (%u Hz, %s, %u channel%s, the first measured; %g Hz mains), ", a.rate,
                a.s32 ? "S32_LE" : "S16_LE", a.channels, a.channels == 1 ? "" : "s", a.nominalHz);
  std::string what = name + b;
  if (a.unpaced)
    return what + "not paced by a clock (it delivers faster than real time): read at its nominal rate, " +
           "periods not corrected";
  if (!clock_measured(a.clock)) return what + "capture clock not measured yet";
  double ppm = clock_ppm(a.clock);
  std::snprintf(b, sizeof b,
                "capture clock %+.1f ppm against the system clock (over %.1f s, measured on while "
                "recording)%s",
                ppm, clock_span(a.clock), std::fabs(ppm) > MAX_CORRECTION_PPM ? ", too far off to be corrected" : "");
  return what + b;
}

void alsa_close(AlsaState& a) { close_pcm(a); }

}  // namespace tsr
