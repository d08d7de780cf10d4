// A recording of a line input (WAV, FLAC and whatever libsndfile reads) measured as
// fast as the machine allows; its cycles carry the recording's own moments.
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tsr/measure/mains_meter.h"
#include "tsr/sources/moment.h"
#include "tsr/sources/source_kinds.h"

namespace tsr {
namespace {

constexpr double STRETCH_SEC = 5.0;  // read and measured at a time
constexpr size_t MOMENT_LEN = 19;    // YYYY-MM-DDTHH:MM:SS
// What sound cards give; a header claiming more (a damaged or hostile file) would have
// the meter ask for gigabytes.
constexpr int MIN_RATE = 1000, MAX_RATE = 768000;
constexpr int FIRST_START_YEAR = 1980, LAST_START_YEAR = 2099;  // what day files can be named for
constexpr size_t DESCRIPTION_LEN = 160;
// Past a stretch the decoder cannot read, reading is tried again this much further on,
// and counts as working again once a probe this long reads.
constexpr double DAMAGE_STEP_SEC = 1.0;
constexpr double DAMAGE_PROBE_SEC = 0.1;

class AudioSource : public Source {
 public:
  AudioSource() : Source(AUDIO_KIND) {}
  ~AudioSource() override {
    if (file_) sf_close(file_);
  }

  // Opens the recording; startEpoch < 0: its modification time minus its length.
  int open(const SourceChoice& choice, std::string* err) {
    path_ = choice.file;
    nominalHz_ = choice.nominalHz;
    ratePpm_ = choice.ratePpm;
    reading_ = choice.reading;
    SF_INFO info{};
    file_ = sf_open(path_.c_str(), SFM_READ, &info);
    if (!file_) {
      *err = path_ + ": " + sf_strerror(nullptr);
      return -1;
    }
    if (info.channels < 1) {
      *err = path_ + ": no sound in it";
      return -1;
    }
    if (info.samplerate < MIN_RATE || info.samplerate > MAX_RATE) {
      *err = path_ + ": a sample rate of " + std::to_string(info.samplerate) +
             " Hz, not one a sound card records at (1 to 768 kHz)";
      return -1;
    }
    channels_ = info.channels;
    rate_ = info.samplerate;
    trueRate_ = rate_ * (1.0 + ratePpm_ * 1e-6);
    frames_ = double(info.frames);
    startEpoch_ = choice.startEpoch;
    if (startEpoch_ < 0) {
      struct stat st {};
      if (stat(path_.c_str(), &st) != 0) {
        *err = path_ + ": cannot read its modification time";
        return -1;
      }
      double mtime = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
      startEpoch_ = mtime - frames_ / trueRate_;
    }
    meter_init(meter_, rate_, nominalHz_, reading_);
    meter_set_true_rate(meter_, trueRate_);
    return 0;
  }

  // The cycles of the next stretch of the recording; nothing more once it ended.
  void take(HostTime, std::vector<SourceCycle>& out) override {
    if (ended_ || !file_) return;
    stats.inputOpen = true;
    size_t want = size_t(STRETCH_SEC * rate_);
    frameBuf_.resize(want * size_t(channels_));
    mono_.resize(want);
    sf_count_t got = sf_readf_float(file_, frameBuf_.data(), sf_count_t(want));
    if (got < 0) got = 0;
    for (sf_count_t i = 0; i < got; ++i) mono_[size_t(i)] = frameBuf_[size_t(i) * size_t(channels_)];
    cycles_.clear();
    if (got > 0) meter_feed(meter_, mono_.data(), size_t(got), cycles_);
    position_ += got;
    const bool damaged = got < sf_count_t(want) && sf_error(file_) != SF_ERR_NO_ERROR;
    if (got < sf_count_t(want) && !(damaged && skip_damage())) {
      meter_finish(meter_, cycles_);
      ended_ = true;
      stats.inputOpen = false;
    }
    stats.measuresLevel = true;
    stats.levelFs = meter_.amplitude;
    for (const MeterCycle& c : cycles_) {
      SourceCycle sc;
      sc.sample = sample_of_period(rounding_, c.voltage, c.periodUs);
      sc.end = standard_time_of_epoch(startEpoch_ + c.endSample / trueRate_);
      out.push_back(sc);
    }
    stats.cycles += cycles_.size();
  }

  void disown() override { file_ = nullptr; }
  bool done() const override { return ended_; }
  bool incomplete() const override { return unreadableTail_; }
  bool busy() const override { return !ended_; }
  bool span(StandardMs* from, StandardMs* to) const override {
    *from = standard_time_of_epoch(startEpoch_);
    *to = standard_time_of_epoch(startEpoch_ + frames_ / trueRate_);
    return true;
  }

  std::string describe() const override {
    char buf[DESCRIPTION_LEN];
    std::snprintf(buf, sizeof buf, " (%g Hz, %d channel%s, %.1f s, %g Hz mains, %s readings, clock %+g ppm) from ",
                  rate_, channels_, channels_ == 1 ? "" : "s", frames_ / trueRate_, nominalHz_,
                  meter_reading_name(reading_), ratePpm_);
    return "recording " + path_ + buf + format_local_moment(startEpoch_);
  }

 private:
  double seconds_at(sf_count_t frame) const { return double(frame) / trueRate_; }

  void warn(const std::string& text) const {
    if (say) say(SOURCE_WARNING, text);
  }

  // A stretch the decoder cannot read (a damaged file): the file is opened again and read
  // on after it, the stretch's cycles no-input cycles. False when nothing after it reads.
  bool skip_damage() {
    char what[96];
    const sf_count_t from = position_;
    const std::string cause = sf_strerror(file_);
    sf_close(file_);
    file_ = nullptr;
    const sf_count_t step = std::max<sf_count_t>(1, sf_count_t(rate_ * DAMAGE_STEP_SEC));
    for (sf_count_t at = from + step; at < sf_count_t(frames_); at += step) {
      SF_INFO info{};
      SNDFILE* f = sf_open(path_.c_str(), SFM_READ, &info);
      if (!f) break;
      if (sf_seek(f, at, SEEK_SET) == at && probe(f, at) && sf_seek(f, at, SEEK_SET) == at) {
        file_ = f;
        meter_gap(meter_, uint64_t(at - from), cycles_, true);
        position_ = at;
        std::snprintf(what, sizeof what, ": damaged from %.1f s to %.1f s", seconds_at(from), seconds_at(at));
        warn(path_ + what + " (" + cause + "), recorded as no input");
        return true;
      }
      sf_close(f);
    }
    std::snprintf(what, sizeof what, ": damaged from %.1f s of %.1f s on", seconds_at(from), frames_ / trueRate_);
    warn(path_ + what + " (" + cause + "), nothing after it can be read");
    unreadableTail_ = true;
    return false;
  }

  // A short read at frame at works.
  bool probe(SNDFILE* f, sf_count_t at) {
    const sf_count_t n = std::max<sf_count_t>(1, sf_count_t(rate_ * DAMAGE_PROBE_SEC));
    std::vector<float> buf(size_t(n) * size_t(channels_));
    const sf_count_t got = sf_readf_float(f, buf.data(), n);
    return sf_error(f) == SF_ERR_NO_ERROR && (got == n || at + got >= sf_count_t(frames_));
  }

  std::string path_;
  double nominalHz_ = 50, ratePpm_ = 0;
  MeterReading reading_ = METER_CLEAN;
  SNDFILE* file_ = nullptr;
  int channels_ = 1;
  double rate_ = 0;      // as the file says
  double trueRate_ = 0;  // with the known clock error
  double frames_ = 0;
  double startEpoch_ = 0;  // moment of the first sample
  MainsMeter meter_;
  PeriodRounding rounding_;  // the periods of a second sum to its length
  std::vector<float> frameBuf_, mono_;
  std::vector<MeterCycle> cycles_;
  bool ended_ = false;
  sf_count_t position_ = 0;      // frames read or passed over
  bool unreadableTail_ = false;  // damaged up to its end
};

// Where a START begins: after the first ':' that four digits and '-' follow.
size_t start_of_moment(const std::string& rest) {
  for (size_t colon = rest.find(':'); colon != std::string::npos; colon = rest.find(':', colon + 1)) {
    const size_t at = colon + 1;
    if (rest.size() >= at + 5 && rest[at + 4] == '-' && rest.find_first_not_of("0123456789", at) == at + 4) return at;
  }
  return std::string::npos;
}

// "FILE[:START]": a last part that begins as a moment is the start, and must be one.
int parse_audio(const std::string& rest, SourceChoice& choice) {
  choice.file = rest;
  const size_t at = start_of_moment(rest);
  if (at != std::string::npos) {
    const std::string start = rest.substr(at);
    choice.file.resize(at - 1);
    if (start.size() != MOMENT_LEN || !parse_local_moment(start, &choice.startEpoch)) {
      choice.problem = "audio: START " + start + " is no moment YYYY-MM-DDTHH:MM:SS of local time";
      return -1;
    }
    const int year = std::stoi(start.substr(0, 4));
    if (year < FIRST_START_YEAR || year > LAST_START_YEAR) {
      choice.problem = "audio: START " + start + " lies outside the years 1980 to 2099 that day files are kept for";
      return -1;
    }
  }
  return choice.file.empty() ? -1 : 0;
}

int open_audio(const SourceChoice& choice, HostTime, std::unique_ptr<Source>& out, std::string* err) {
  auto s = std::make_unique<AudioSource>();
  if (s->open(choice, err) != 0) return -1;
  out = std::move(s);
  return 0;
}

}  // namespace

extern const SourceKind AUDIO_KIND = {SourceChoice::AUDIO, "audio",     false,     "audio:FILE[:START]",
                                      RECORDING,           parse_audio, open_audio};

}  // namespace tsr
