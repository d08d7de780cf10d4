// Live capture from an ALSA PCM (a sound card's line input, "default", any PCM name),
// measured by the mains meter.
//
// The first channel is used, S16 or S32 at the device's rate (48 kHz when it offers a
// choice). Overruns are recovered: once frames come again, the lost stretch holds the last
// reading, so the moments run on without a gap. A device that fails, or delivers no frames
// for a second whatever its calls say, is closed and gives no-input cycles from its last
// cycle on, one per nominal cycle, until it opens again (tried every second). The capture
// clock is measured against the system clock all the time and the periods are corrected
// by it, the correction eased in. A PCM that delivers faster than real time is read at its
// nominal rate instead (alsa_budget.h) and left uncorrected.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tsr/measure/mains_meter.h"
#include "tsr/sources/alsa_budget.h"
#include "tsr/sources/live_device.h"
#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

constexpr unsigned WANTED_RATE = 48000;
constexpr unsigned BUFFER_US = 1000000;  // a second of slack for a busy machine
constexpr unsigned PERIOD_US = 10000;
constexpr snd_pcm_uframes_t CHUNK_FRAMES = 4096;
constexpr HostSeconds STAMP_TRUSTED{1.0};    // a pointer stamp older than this is not the poll's
constexpr double MAX_CORRECTION_PPM = 1000;  // beyond this it is no clock error
constexpr int POLLS_BEFORE_MOMENTS = 2;      // whether the device is paced shows at its second poll
constexpr size_t DESCRIPTION_LEN = 200;

void quiet(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib reports on stderr by itself; the recorder says what matters once.
void silence_alsa_lib() {
  static bool done = false;
  if (!done) snd_lib_error_set_handler(quiet);
  done = true;
}

class AlsaSource : public Source {
 public:
  AlsaSource() : Source(ALSA_KIND) {}
  ~AlsaSource() override { close_pcm(); }

  int open(const SourceChoice& choice, HostTime now, std::string* err) {
    if (choice.file.empty()) {
      *err = "alsa: needs a device, e.g. alsa:default or alsa:hw:1,0 (arecord -l lists them)";
      return -1;
    }
    silence_alsa_lib();
    device_ = choice.file;
    reading_ = choice.reading;
    live_init(live_, "alsa:" + device_, choice.nominalHz);
    clock_init(pace_.clock, WANTED_RATE);
    if (!try_open(now, nullptr)) live_.nextOpen = now;
    return 0;
  }

  void take(HostTime now, std::vector<SourceCycle>& out) override {
    if (live_due(live_, now)) try_open(now, say);
    if (pcm_) read_device(now, out);
    if (!pcm_) live_no_input(live_, now, out, stats);
    stats.inputOpen = pcm_ != nullptr;
    stats.measuresLevel = true;
    stats.levelFs = pcm_ ? meter_.amplitude : 0;
    stats.clockMeasured = correcting();
    stats.clockPpm = applied_;
  }

  void disown() override { pcm_ = nullptr; }

  // A sound server's stream may deliver nothing for its first second or two.
  bool settling(HostTime now) const override {
    return pcm_ && !live_.lastDelivery && now - live_.openedAt < LIVE_FIRST_FRAMES;
  }

  std::string describe() const override {
    if (!pcm_) return live_.name + live_closed_text(live_);
    char b[DESCRIPTION_LEN];
    std::snprintf(b, sizeof b, " (%u Hz, %s, %u channel%s, the first measured; %g Hz mains, %s readings), ", pace_.rate,
                  s32_ ? "S32_LE" : "S16_LE", channels_, channels_ == 1 ? "" : "s", live_.nominalHz,
                  meter_reading_name(reading_));
    std::string what = live_.name + b;
    if (pace_.unpaced)
      return what + "not paced by a clock (it delivers faster than real time): read at its nominal rate, " +
             "periods not corrected";
    if (!pace_.clock.everMeasured) return what + "measuring the card's clock";
    return what + clock_text();
  }

 private:
  // "capture clock +1.2 ppm against the system clock (over 8.5 s, measured on while recording)"
  std::string clock_text() const {
    char b[DESCRIPTION_LEN];
    double ppm = clock_ppm(pace_.clock);
    std::snprintf(b, sizeof b,
                  "capture clock %+.1f ppm against the system clock (over %.1f s, measured on while "
                  "recording)%s",
                  ppm, clock_span(pace_.clock).count(),
                  std::fabs(ppm) > MAX_CORRECTION_PPM ? ", too far off to be corrected" : "");
    return b;
  }

  // Measured once, the correction stays (a new stream measures it again).
  bool correcting() const {
    return !pace_.unpaced && pace_.clock.everMeasured && std::fabs(clock_ppm(pace_.clock)) <= MAX_CORRECTION_PPM;
  }

  // The correction eased towards the measured one; the figure said once it is known.
  void follow_clock(HostTime now) {
    if (pace_.clock.everMeasured && !toldClock_ && !pace_.unpaced) {
      if (say) say(SOURCE_NOTICE, live_.name + ": " + clock_text());
      toldClock_ = true;
    }
    applied_ = clock_slew(slew_, correcting() ? clock_ppm(pace_.clock) : 0, now);
    meter_set_true_rate(meter_, pace_.rate * (1 + applied_ * 1e-6));
  }

  void hand_on(HostTime now, std::vector<SourceCycle>& out) {
    for (const MeterCycle& c : cycles_)
      live_cycle(live_, sample_of_period(rounding_, c.voltage, c.periodUs),
                 alsa_time_of(pace_, c.endSample - meterBase_), now, out, stats);
    cycles_.clear();
  }

  void close_pcm() {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    live_.open = false;
  }

  // The device's hardware and software set-up; false with lastError set.
  bool set_up(std::string& why) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int e = snd_pcm_hw_params_any(pcm_, hw);
    if (e >= 0) e = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (e >= 0) {
      s32_ = snd_pcm_hw_params_test_format(pcm_, hw, SND_PCM_FORMAT_S16_LE) < 0;
      e = snd_pcm_hw_params_set_format(pcm_, hw, s32_ ? SND_PCM_FORMAT_S32_LE : SND_PCM_FORMAT_S16_LE);
    }
    unsigned ch = 0, rate = WANTED_RATE, buffer = BUFFER_US, period = PERIOD_US;
    int dir = 0;
    if (e >= 0) e = snd_pcm_hw_params_set_channels_first(pcm_, hw, &ch);
    if (e >= 0) e = snd_pcm_hw_params_set_rate_resample(pcm_, hw, 0);
    if (e >= 0) e = snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, &dir);
    if (e >= 0) snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &buffer, &dir);
    if (e >= 0) snd_pcm_hw_params_set_period_time_near(pcm_, hw, &period, &dir);
    if (e >= 0) e = snd_pcm_hw_params(pcm_, hw);
    // Each pointer update stamped on the monotonic clock: pairs the capture clock can trust.
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (e >= 0 && snd_pcm_sw_params_current(pcm_, sw) >= 0) {
      snd_pcm_sw_params_set_tstamp_mode(pcm_, sw, SND_PCM_TSTAMP_ENABLE);
      snd_pcm_sw_params_set_tstamp_type(pcm_, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
      snd_pcm_sw_params(pcm_, sw);
    }
    if (e >= 0) e = snd_pcm_prepare(pcm_);
    if (e >= 0) e = snd_pcm_start(pcm_);
    if (e < 0) {
      why = snd_strerror(e);
      return false;
    }
    pace_.rate = rate;
    channels_ = ch;
    return true;
  }

  // A new stream from the device: frames count from 0, the clock is measured again.
  void start_stream(HostTime now) {
    alsa_pace_restart(pace_, now);
    polls_ = 0;
  }

  bool try_open(HostTime now, SourceSay tell) {
    int e = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (e < 0) {
      pcm_ = nullptr;
      live_failed(live_, now, snd_strerror(e));
      return false;
    }
    std::string why;
    if (!set_up(why)) {
      close_pcm();
      live_failed(live_, now, why);
      return false;
    }
    if (pace_.clock.nominalRate != double(pace_.rate)) clock_init(pace_.clock, pace_.rate);
    meter_init(meter_, pace_.rate, live_.nominalHz, reading_);
    meterBase_ = 0;
    lastFrameAt_.reset();
    gapFrom_.reset();
    rounding_ = {};
    start_stream(now);
    live_opened(live_, now, stats, tell);
    return true;
  }

  void lose_device(HostTime now, const std::string& why, std::vector<SourceCycle>& out) {
    meter_finish(meter_, cycles_);
    hand_on(now, out);
    close_pcm();
    live_lost(live_, now, why, stats, say);
  }

  // After an overrun the device starts anew; the frames in between are lost, and how
  // many shows when the new stream delivers (a device that never does again is lost).
  void recover_overrun(HostTime now) {
    if (lastFrameAt_ && !gapFrom_) gapFrom_ = lastFrameAt_;
    snd_pcm_prepare(pcm_);
    snd_pcm_start(pcm_);
    start_stream(now);
    ++stats.overruns;
  }

  // The first frames after an overrun: the stretch since the last frame before it.
  void close_gap(std::vector<SourceCycle>& out, HostTime now) {
    HostTime resumed = alsa_time_of(pace_, 0);
    double lostSec = resumed > *gapFrom_ ? (resumed - *gapFrom_).count() : 0;
    meter_gap(meter_, uint64_t(std::llround(lostSec * pace_.rate)), cycles_);
    hand_on(now, out);
    meterBase_ = double(meter_.n);
    gapFrom_.reset();
  }

  // Handles a failed call; false when the device is gone.
  bool handle_error(long e, HostTime now, std::vector<SourceCycle>& out) {
    if (e == -EAGAIN) return true;
    trouble_ = snd_strerror(int(e));
    if (e == -ESTRPIPE) {
      if (snd_pcm_resume(pcm_) == 0) return true;
      e = -EPIPE;
    }
    if (e == -EPIPE) {
      recover_overrun(now);
      return true;
    }
    lose_device(now, snd_strerror(int(e)), out);
    return false;
  }

  void convert(size_t frames) {
    mono_.resize(frames);
    size_t stride = channels_;
    if (s32_) {
      const int32_t* s = reinterpret_cast<const int32_t*>(raw_.data());
      for (size_t i = 0; i < frames; ++i) mono_[i] = float(double(s[i * stride]) / 2147483648.0);
    } else {
      const int16_t* s = reinterpret_cast<const int16_t*>(raw_.data());
      for (size_t i = 0; i < frames; ++i) mono_[i] = float(s[i * stride]) / 32768.0f;
    }
  }

  void read_device(HostTime now, std::vector<SourceCycle>& out) {
    read_frames(now, out);
    if (pcm_ && live_stalled(live_, now)) {
      std::string why = "no frames for " + std::to_string(int(LIVE_LOST_AFTER.count())) + " s";
      lose_device(now, trouble_.empty() ? why : why + ", last: " + trouble_, out);
    }
  }

  void read_frames(HostTime now, std::vector<SourceCycle>& out) {
    snd_pcm_status_t* st;
    snd_pcm_status_alloca(&st);
    int e = snd_pcm_status(pcm_, st);
    if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_XRUN) e = -EPIPE;
    if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_SUSPENDED) e = -ESTRPIPE;
    if (e == 0 && snd_pcm_status_get_state(st) == SND_PCM_STATE_DISCONNECTED) e = -ENODEV;
    if (e < 0) {
      handle_error(e, now, out);
      return;
    }
    snd_pcm_sframes_t avail = snd_pcm_sframes_t(snd_pcm_status_get_avail(st));
    // The device's stamp of its pointer when it gives one, else the moment of asking.
    snd_htimestamp_t ht;
    snd_pcm_status_get_htstamp(st, &ht);
    HostTime stamp{HostSeconds{double(ht.tv_sec) + double(ht.tv_nsec) * 1e-9}};
    if (!(stamp > now - STAMP_TRUSTED && stamp <= now)) stamp = now;
    snd_pcm_sframes_t left = alsa_read_budget(pace_, long(avail), stamp, now);
    size_t frameBytes = (s32_ ? 4u : 2u) * channels_;
    raw_.resize(CHUNK_FRAMES * frameBytes);
    while (left > 0) {
      snd_pcm_uframes_t want = left < snd_pcm_sframes_t(CHUNK_FRAMES) ? snd_pcm_uframes_t(left) : CHUNK_FRAMES;
      std::memset(raw_.data(), 0, want * frameBytes);  // a plugin at the end of its file leaves it as it was
      snd_pcm_sframes_t got = snd_pcm_readi(pcm_, raw_.data(), want);
      if (got < 0) {
        handle_error(got, now, out);
        return;
      }
      if (got == 0) break;
      if (gapFrom_) close_gap(out, now);
      convert(size_t(got));
      meter_feed(meter_, mono_.data(), size_t(got), cycles_);
      pace_.framesRead += uint64_t(got);
      lastFrameAt_ = alsa_time_of(pace_, double(pace_.framesRead));
      live_delivered(live_, now);
      trouble_.clear();
      left -= got;
    }
    follow_clock(now);
    if (++polls_ >= POLLS_BEFORE_MOMENTS) hand_on(now, out);
  }

  std::string device_;
  MeterReading reading_ = METER_CLEAN;
  LiveDevice live_;
  snd_pcm_t* pcm_ = nullptr;
  unsigned channels_ = 0;
  bool s32_ = false;
  std::vector<uint8_t> raw_;
  std::vector<float> mono_;
  MainsMeter meter_;
  AlsaPace pace_;
  double meterBase_ = 0;                 // the meter's sample number of the stream's first frame
  std::optional<HostTime> lastFrameAt_;  // the moment of the last frame read
  std::optional<HostTime> gapFrom_;      // an overrun's lost stretch, from here on
  std::string trouble_;                  // what the device's calls said since the last frames
  PeriodRounding rounding_;
  ClockSlew slew_;
  double applied_ = 0;  // the correction applied, ppm
  bool toldClock_ = false;
  int polls_ = 0;  // of this stream
  std::vector<MeterCycle> cycles_;
};

int parse_alsa(const std::string& rest, SourceChoice& choice) {
  choice.file = rest;
  return choice.file.empty() ? -1 : 0;
}

int open_alsa(const SourceChoice& choice, HostTime now, std::unique_ptr<Source>& out, std::string* err) {
  auto s = std::make_unique<AlsaSource>();
  if (s->open(choice, now, err) != 0) return -1;
  out = std::move(s);
  return 0;
}

}  // namespace

extern const SourceKind ALSA_KIND = {SourceChoice::ALSA, "alsa", false, "alsa:DEVICE", LIVE, parse_alsa, open_alsa};

}  // namespace tsr
