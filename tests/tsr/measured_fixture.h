// For tests of the measuring sources: mains-like signals made of stretches of known
// frequency, sound files of them, the built tirvatsr run on them, and its day files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "tests/pc/mux/server_fixture.h"

extern char** environ;

namespace measured {

const std::string PROGRAM = std::string(TIRVA_BIN_DIR) + "/tirvatsr";

struct Stretch {
  double seconds;
  double hz;  // 0: the voltage is off
};

// Samples of a 40 % full-scale mains wave with a 3rd harmonic, a DC offset and a little
// noise, stretch after stretch with continuous phase; off stretches hold only the noise.
inline std::vector<float> make_wave(const std::vector<Stretch>& parts, double rate) {
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 0.001);
  std::vector<float> x;
  double phase = 0;
  for (const Stretch& p : parts) {
    size_t n = size_t(p.seconds * rate);
    for (size_t i = 0; i < n; ++i) {
      double v = 0.02 + noise(rng);
      if (p.hz > 0) {
        phase += p.hz / rate;
        phase -= std::floor(phase);
        v += 0.4 * std::sin(2 * M_PI * phase) + 0.02 * std::sin(6 * M_PI * phase);
      }
      x.push_back(float(v));
    }
  }
  return x;
}

// The frequency the stretches give at t seconds from the start; -1 near a change.
inline double hz_at(const std::vector<Stretch>& parts, double t, double margin) {
  double from = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    double to = from + parts[i].seconds;
    if (t >= from && t < to) {
      if ((i > 0 && t < from + margin) || (i + 1 < parts.size() && t > to - margin)) return -1;
      return parts[i].hz;
    }
    from = to;
  }
  return -1;
}

// A sound file of the samples in channel 0 (other channels silent). false on failure.
inline bool write_sound(const std::string& path, int format, int rate, int channels, const std::vector<float>& x) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> frames(x.size() * size_t(channels), 0.0f);
  for (size_t i = 0; i < x.size(); ++i) frames[i * size_t(channels)] = x[i];
  bool ok = sf_writef_float(f, frames.data(), sf_count_t(x.size())) == sf_count_t(x.size());
  return sf_close(f) == 0 && ok;
}

using TempDir = ::TempDir;  // a fresh folder, removed with everything in it

// tirvatsr with these arguments and extra environment, its messages into errFile.
inline pid_t spawn_tsr(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& errFile) {
  std::vector<std::string> all = {PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.push_back(*e);
  envs.insert(envs.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, PROGRAM.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits up to timeoutSec for the process to end by itself; its exit status, or -1 (then
// it is killed).
inline int wait_exit(pid_t pid, double timeoutSec) {
  for (int i = 0; i < int(timeoutSec * 50); ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

inline int stop_tsr(pid_t pid) {
  kill(pid, SIGTERM);
  return wait_exit(pid, 10);
}

// A started recorder that a failed assertion must not leave running.
struct Running {
  pid_t pid = -1;
  ~Running() {
    if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  }
  int stop() { return finish(stop_tsr(pid)); }
  int wait(double timeoutSec) { return finish(wait_exit(pid, timeoutSec)); }

 private:
  int finish(int status) {
    pid = -1;
    return status;
  }
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<FreqRecord> read_day(const std::string& path) {
  std::string bytes = read_text(path);
  std::vector<FreqRecord> recs;
  for (size_t i = 0; i + 6 <= bytes.size(); i += 6)
    recs.push_back(freq_record_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
  return recs;
}

inline double seconds_of(uint32_t ticks) { return ticks_to_seconds(ticks); }

// The readings in the order they were recorded, as runs of one value within tolUs.
struct ValueRun {
  double us;
  size_t count;
  uint32_t firstTicks, lastTicks;
};
inline std::vector<ValueRun> runs_of(const std::vector<FreqRecord>& recs, double tolUs) {
  std::vector<ValueRun> runs;
  for (const FreqRecord& r : recs) {
    if (!runs.empty() && std::fabs(r.periodUs - runs.back().us) <= tolUs) {
      ++runs.back().count;
      runs.back().lastTicks = r.ticks;
      continue;
    }
    runs.push_back({double(r.periodUs), 1, r.ticks, r.ticks});
  }
  return runs;
}

// Every day file of the D folder, one after the other.
inline std::vector<FreqRecord> read_days(const std::string& dDir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dDir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  std::vector<FreqRecord> all;
  for (const std::string& f : files) {
    std::vector<FreqRecord> r = read_day(f);
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

}  // namespace measured
