#include "tsr/sources/audio_source.h"

#include <sys/stat.h>

namespace tsr {
namespace {

constexpr double STRETCH_SEC = 5.0;  // read and measured at a time

}  // namespace

int audio_open(AudioState& a, const std::string& path, double startEpoch, double ratePpm, double nominalHz,
               std::string* err) {
  audio_close(a);
  a = AudioState{};
  SF_INFO info{};
  a.file = sf_open(path.c_str(), SFM_READ, &info);
  if (!a.file) {
    *err = path + ": " + sf_strerror(nullptr);
    return -1;
  }
  if (info.samplerate < 1000 || info.channels < 1) {
    *err = path + ": no sound at a usable rate";
    audio_close(a);
    return -1;
  }
  a.channels = info.channels;
  a.rate = info.samplerate;
  a.trueRate = a.rate * (1.0 + ratePpm * 1e-6);
  a.frames = double(info.frames);
  if (startEpoch < 0) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      *err = path + ": cannot read its modification time";
      audio_close(a);
      return -1;
    }
    double mtime = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
    startEpoch = mtime - a.frames / a.trueRate;
  }
  a.startEpoch = startEpoch;
  meter_init(a.meter, a.rate, nominalHz);
  meter_set_true_rate(a.meter, a.trueRate);
  return 0;
}

void audio_take(AudioState& a, std::vector<SourceCycle>& out, SourceStats& stats) {
  if (a.ended || !a.file) return;
  stats.inputOpen = true;
  size_t want = size_t(STRETCH_SEC * a.rate);
  a.frameBuf.resize(want * size_t(a.channels));
  a.mono.resize(want);
  sf_count_t got = sf_readf_float(a.file, a.frameBuf.data(), sf_count_t(want));
  for (sf_count_t i = 0; i < got; ++i) a.mono[size_t(i)] = a.frameBuf[size_t(i) * size_t(a.channels)];
  a.cycles.clear();
  if (got > 0) meter_feed(a.meter, a.mono.data(), size_t(got), a.cycles);
  if (got < sf_count_t(want)) {
    meter_finish(a.meter, a.cycles);
    a.ended = true;
    stats.inputOpen = false;
  }
  stats.levelFs = a.meter.amplitude;
  for (const MeterCycle& c : a.cycles) {
    SourceCycle sc;
    sc.sample = sample_of_period(c.voltage, c.periodUs);
    sc.ownMoment = true;
    sc.epochSec = a.startEpoch + c.endSample / a.trueRate;
    out.push_back(sc);
  }
  stats.cycles += a.cycles.size();
}

void audio_close(AudioState& a) {
  if (a.file) sf_close(a.file);
  a.file = nullptr;
}

}  // namespace tsr
