/*
 * Turns settings file bytes into the recorder's parameters and checks what is left at its default
 * when the input is short, absent, not a regular file or out of range. Parameters are handled as a
 * row of 16-bit words, and the byte parser, the loader and the range check are tested separately.
 * The loader fills its output with the defaults even when it reports failure, so a caller has
 * usable values either way.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/pc/mux/server_fixture.h"
#include "tsr/record/params.h"

namespace {

// Compares by word through the accessor under test, so the first test, which pins the word order
// against literal values, is what gives the later comparisons their meaning.
bool same(const ResidentParams& a, const ResidentParams& b) {
  for (int w = 0; w < RES_PARAM_COUNT; ++w)
    if (tsr::params_word(a, w) != tsr::params_word(b, w)) return false;
  return true;
}

TEST(RecorderParams, WordsInTheOrderOfTheSettingsFile) {
  ResidentParams p{1, 2, 3, 4, 5, -6, 7};
  // The signed calibration travels as its two's complement: -6 is FFFAh.
  const uint16_t expect[] = {1, 2, 3, 4, 5, 0xFFFA, 7};
  for (int w = 0; w < RES_PARAM_COUNT; ++w) EXPECT_EQ(tsr::params_word(p, w), expect[w]) << w;
  tsr::params_set_word(p, 5, 0x0010);
  EXPECT_EQ(p.calibrationUs, 16);
}

// Input may stop anywhere, even inside a word; bytes not supplied keep the default's value.
TEST(RecorderParams, SettingsFileBytesReplaceTheDefaultsFromTheStart) {
  // 36 bytes as tirvamgr writes them: its own words after the seven of the recorder.
  const uint8_t ini[36] = {0x05, 0, 0x20, 0x50, 0x65, 0x4F, 0x0A, 0, 0x64, 0, 0xF6, 0xFF, 0x03, 0, 60, 0};
  struct Case {
    size_t n;
    ResidentParams expect;
  };
  ResidentParams d = RES_DEFAULT_PARAMS;
  // With 3 bytes, word 0 is 5 and word 1 takes its low byte 20h from the file and its high byte
  // from the default. With 4 bytes word 1 is 5020h = 20512. From 14 bytes on all seven words come
  // from the file, F6 FF reading as -10, and the word 60 that follows is ignored.
  const Case cases[] = {
      {0, d},
      {3,
       {5, uint16_t((d.upperThrPeriod & 0xFF00) | 0x20), d.lowerThrPeriod, d.rateOutCycles, d.rateInCycles,
        d.calibrationUs, d.noiseCutUs}},
      {4, {5, 0x5020, d.lowerThrPeriod, d.rateOutCycles, d.rateInCycles, d.calibrationUs, d.noiseCutUs}},
      {14, {5, 0x5020, 20325, 10, 100, -10, 3}},
      {36, {5, 0x5020, 20325, 10, 100, -10, 3}},
  };
  for (const Case& c : cases) EXPECT_TRUE(same(tsr::params_from_ini(ini, c.n, d), c.expect)) << c.n << " bytes";
}

TEST(RecorderParams, LoadFindsTheFileWhateverItsCaseAndFallsBackWithout) {
  TempDir dir;
  ResidentParams p;
  // The output is filled despite the -1.
  EXPECT_EQ(tsr::params_load(dir.path(), RES_DEFAULT_PARAMS, p), -1);
  EXPECT_TRUE(same(p, RES_DEFAULT_PARAMS));
  // Without the file: the first seven words of the settings file's defaults.
  EXPECT_TRUE(same(p, {0, 20000, 20325, 0, 0, 0, 0}));
  {
    std::ofstream f(dir.path() + "/tirva_.ini", std::ios::binary);
    // Two bytes cover just the deviation, so the upper threshold checked below must still be the
    // default.
    const char bytes[] = {9, 0};
    f.write(bytes, 2);
  }
  ASSERT_EQ(tsr::params_load(dir.path(), RES_DEFAULT_PARAMS, p), 0);
  EXPECT_EQ(p.deviationUs, 9);
  EXPECT_EQ(p.upperThrPeriod, RES_DEFAULT_PARAMS.upperThrPeriod);
}

// Whatever stands under the name without being a file: defaults, and no wait for a FIFO's writer.
TEST(RecorderParams, AnEntryThatIsNoFileGivesTheDefaults) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers, which lets the table
    // hold them.
    bool (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
      {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
      {"socket",
       [](const std::string& p) {
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         // The copy below adds no terminating zero. Requiring the path to be shorter than the
         // array leaves at least one byte of the zeroed structure to end it.
         if (p.size() >= sizeof a.sun_path) return false;
         p.copy(a.sun_path, p.size());
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         // Closing the descriptor leaves the socket's entry in the folder, which is what the
         // loader must meet.
         if (fd >= 0) close(fd);
         return ok;
       }},
      {"device", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(c.make(dir.path() + "/TIRVA_.INI")) << c.what;
    // Starts from values unlike the defaults, so an output left untouched would be noticed.
    ResidentParams p{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(tsr::params_load(dir.path(), RES_DEFAULT_PARAMS, p), tsr::PARAMS_NOT_A_FILE) << c.what;
    EXPECT_TRUE(same(p, RES_DEFAULT_PARAMS)) << c.what;
  }
}

// Words the service program could not have set are replaced by the defaults and named;
// the edges of each range are kept.
TEST(RecorderParams, WordsOutOfRangeAreReplacedAndNamed) {
  const ResidentParams d = RES_DEFAULT_PARAMS;
  struct Case {
    ResidentParams in, out;
    const char* named;
  };
  // The first row sits on range edges and is kept, with an empty message; the rates 65535 and 0
  // pass as well. The thresholds are judged separately: the first row keeps an upper of 10000 with
  // a lower of 40000, and the third replaces the lower 40001 but keeps the upper 20000. The
  // message lists the old values in word order, joined by commas.
  const Case cases[] = {
      {{408, 10000, 40000, 65535, 0, -199, 19999}, {408, 10000, 40000, 65535, 0, -199, 19999}, ""},
      {{0, 6802, 1828, 5, 5, 199, 0},
       {0, d.upperThrPeriod, d.lowerThrPeriod, 5, 5, 199, 0},
       "upperThrPeriod=6802 (10000..40000), lowerThrPeriod=1828 (10000..40000)"},
      {{20000, 20000, 40001, 1, 1, 200, 65535},
       {d.deviationUs, 20000, d.lowerThrPeriod, 1, 1, d.calibrationUs, d.noiseCutUs},
       "deviationUs=20000 (0..19999), lowerThrPeriod=40001 (10000..40000), calibrationUs=200 (-199..199), "
       "noiseCutUs=65535 (0..19999)"},
  };
  for (const Case& c : cases) {
    ResidentParams p = c.in;
    EXPECT_EQ(tsr::params_check(p, d), c.named);
    EXPECT_TRUE(same(p, c.out)) << c.named;
  }
}

}  // namespace
