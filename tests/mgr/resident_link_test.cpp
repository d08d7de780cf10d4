/*
 * Exercises the manager's side of the recorder link: finding the recorder, moving the seven
 * parameter words both ways, flushing, and asking about recording at exit. Tests script their keys
 * first, then call the function that reads them, then compare its result, g_mgr and the calls
 * logged by g_fake. SilentRecorder takes the hook out and talks to a forked process through a
 * socket directory, so that the peer can really be stopped or killed. The words travel in one
 * fixed order, shared by Words, the fake's params and the process's code tables.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "mgr/resident/resident.h"
#include "mgr/shell/mgr_state.h"
#include "pc/machine.h"
#include "pc/mux/server.h"
#include "textui/input.h"
#include "tests/mgr/shell_test_support.h"
#include "tests/param_name.h"

namespace {

using pc::script::keys;

// Filled by a scripted callback while a prompt is open, because the prompt has already given the
// screen back when the tested call returns.
std::string g_screen;
void grab_screen(void*) { g_screen = pc::script::screen_text(); }

class ResidentLink : public MgrTest {
 protected:
  void SetUp() override {
    MgrTest::SetUp();
    settings_defaults(&g_mgr.settings);
    scr_init();
  }
};

// One start-up check. A result of 0 means go on, 1 cancelled and 0xFFFF left with Esc; calls holds
// the function codes the fake must have seen, in order.
struct CheckCase {
  const char* what;
  bool installed;
  uint16_t calibratedNoInput;
  uint16_t lanSupport;
  uint16_t status;
  std::vector<uint16_t> keys;
  uint16_t result;
  uint16_t present;
  std::vector<uint8_t> calls;
  const char* shown;  // a text on the screen while the keys are read, or null
};

class ResCheck : public ResidentLink, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ResCheck, DetectsTheRecorder) {
  const CheckCase& c = GetParam();
  g_fake.installed = c.installed;
  g_fake.calibratedNoInput = c.calibratedNoInput;
  g_fake.status = c.status;
  g_mgr.settings.lanSupport = c.lanSupport;
  std::string before = pc::script::screen_text();
  // Presetting the capture drops the text of an earlier case, so a grab that never ran cannot
  // satisfy the search below.
  g_screen = before;
  // Queued ahead of the keys, so it runs once the prompt is drawn and waiting. Cases without keys
  // expect no prompt and queue nothing.
  if (!c.keys.empty()) pc::script::call(grab_screen, nullptr);
  for (uint16_t k : c.keys) keys({k});
  EXPECT_EQ(res_check(), c.result);
  EXPECT_EQ(g_mgr.residentPresent, c.present);
  EXPECT_EQ(g_fake.calls, c.calls);
  if (c.shown) { EXPECT_NE(g_screen.find(c.shown), std::string::npos) << g_screen; }
  EXPECT_EQ(pc::script::screen_text(), before);
}

const uint8_t OFF = RES_RECORDING_OFF, ON = RES_RECORDING_ON;

// Nobody answering 0x00 ends the check after that one call; lanSupport 1 then also suppresses the
// warning. A calibratedNoInput of 0xFFFF ends it before 0x1C and leaves the present flag 0, while
// the value 1 still counts as present. Status 1 brings up the recording prompt, whose choice goes
// out as a fifth call; Esc there sends OFF, the same as choosing to keep it off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResCheck,
    ::testing::Values(
        CheckCase{"recording", true, 0, 0, 0, {}, 0, 1, {0x00, 0x01, 0x03, 0x1C}, nullptr},
        CheckCase{"no input voltage", true, 1, 0, 0, {}, 0, 1, {0x00, 0x01, 0x03, 0x1C}, nullptr},
        CheckCase{"not measuring", true, 0xFFFF, 0, 0, {}, 0, 0, {0x00, 0x01, 0x03}, nullptr},
        CheckCase{"LAN client", false, 0, 1, 0, {}, 0, 0, {0x00}, nullptr},
        CheckCase{"missing, continue", false, 0, 0, 0, {KEY_ENTER}, 0, 0, {0x00}, "TIRVATSR.COM"},
        CheckCase{"missing, cancel", false, 0, 0, 0, {KEY_RIGHT, KEY_ENTER}, 1, 0, {0x00}, "Внимание !"},
        CheckCase{"missing, Esc", false, 0, 0, 0, {KEY_ESC}, 0xFFFF, 0, {0x00}, "ПРОДОЛЖИТЬ"},
        CheckCase{
            "off, switch on", true, 0, 0, 1, {KEY_ENTER}, 0, 1, {0x00, 0x01, 0x03, 0x1C, ON}, "Регистратор отключен !"},
        CheckCase{"off, keep off",
                  true,
                  0,
                  0,
                  1,
                  {KEY_DOWN, KEY_ENTER},
                  0,
                  1,
                  {0x00, 0x01, 0x03, 0x1C, OFF},
                  "Отключить регистратор"},
        CheckCase{"off, Esc", true, 0, 0, 1, {KEY_ESC}, 0, 1, {0x00, 0x01, 0x03, 0x1C, OFF}, "Включить регистратор"}),
    tirva_test::NamedBy<&CheckCase::what>{});

TEST_F(ResidentLink, TheRecordingOffPromptBeeps) {
  g_fake.status = 1;
  keys({KEY_ESC});
  res_check();
  EXPECT_GT(pc::script::bell_count(), 0);
}

// The flag is not cleared when a later check finds nobody, so residentPresent == 1 does not prove
// that the recorder still answers. Reads have to cope with that, as the silent-recorder tests
// below demand.
TEST_F(ResidentLink, ALaterCheckWithoutAnAnswerKeepsThePresentFlag) {
  res_check();
  ASSERT_EQ(g_mgr.residentPresent, 1);
  g_fake.installed = false;
  keys({KEY_ENTER});
  EXPECT_EQ(res_check(), 0);
  EXPECT_EQ(g_mgr.residentPresent, 1);
}

TEST_F(ResidentLink, ParametersTravelOnlyWithAPresentRecorder) {
  // The value 2 shows that the transfers test for exactly 1, not merely for nonzero.
  for (uint16_t present : {0, 2}) {
    g_mgr.residentPresent = present;
    res_read_params();
    res_write_params();
    res_flush();
    EXPECT_TRUE(g_fake.calls.empty()) << present;
  }
}

// The function codes do not rise with the word order: the third word is read with 0x1D and the
// seventh with 0x1F. Distinct values in the seven places reveal a swapped pair, and -8 checks that
// the calibration keeps its sign through the unsigned transfer.
TEST_F(ResidentLink, ReadingTakesAllSevenWords) {
  g_mgr.residentPresent = 1;
  const uint16_t values[7] = {4, 19000, 21000, 3, 60, uint16_t(-8), 2};
  std::copy(values, values + 7, g_fake.params);
  res_read_params();
  EXPECT_EQ(g_fake.calls, (std::vector<uint8_t>{0x10, 0x12, 0x1D, 0x14, 0x16, 0x18, 0x1F}));
  EXPECT_EQ(g_mgr.settings.deviationUs, 4);
  EXPECT_EQ(g_mgr.settings.upperThrPeriod, 19000);
  EXPECT_EQ(g_mgr.settings.lowerThrPeriod, 21000);
  EXPECT_EQ(g_mgr.settings.rateOutCycles, 3);
  EXPECT_EQ(g_mgr.settings.rateInCycles, 60);
  EXPECT_EQ(g_mgr.settings.calibrationUs, -8);
  EXPECT_EQ(g_mgr.settings.noiseCutUs, 2);
  EXPECT_EQ(g_mgr.settings.linesPerSheet, 60);  // the program's own words stay
}

using Words = std::array<uint16_t, 7>;  // the parameter words in transfer order

// The calibration is the one signed word; the cast is needed because a braced list refuses the
// narrowing from int16_t. The order must match GETS and SETS in RecorderProcess.
Words settings_words() {
  const Settings& s = g_mgr.settings;
  return {s.deviationUs,  s.upperThrPeriod,          s.lowerThrPeriod, s.rateOutCycles,
          s.rateInCycles, uint16_t(s.calibrationUs), s.noiseCutUs};
}
// Inverse of settings_words: for any w, reading back after this call gives w again, with word 5
// passing through int16_t.
void set_settings_words(const Words& w) {
  Settings& s = g_mgr.settings;
  s.deviationUs = w[0], s.upperThrPeriod = w[1], s.lowerThrPeriod = w[2], s.rateOutCycles = w[3];
  s.rateInCycles = w[4], s.calibrationUs = int16_t(w[5]), s.noiseCutUs = w[6];
}

const Words STORED = {4, 20000, 20325, 5, 50, 0, 2};

// All seven requests still go out; each one that comes back unanswered must leave its own word
// alone instead of storing whatever the registers hold.
TEST_F(ResidentLink, AGetNobodyAnswersLeavesItsWord) {
  g_mgr.residentPresent = 1;  // found at start-up; the recorder is gone since
  g_fake.installed = false;
  set_settings_words(STORED);
  res_read_params();
  EXPECT_EQ(g_fake.calls.size(), 7u);
  EXPECT_EQ(settings_words(), STORED);
}

// A recorder in a process of its own on the real link, so that it can be killed or
// stopped as an operator's recorder can.
class RecorderProcess {
 public:
  // The object owns one child at a time. Call start again only after signal(SIGKILL) or end, since
  // it overwrites pid_ and the earlier child would never be reaped.
  explicit RecorderProcess(const std::string& dir) : dir_(dir) {}
  ~RecorderProcess() { end(); }
  // Starts serving; the words it holds until a set changes them.
  bool start(const Words& words) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) serve(words, ready[1]);
    // The parent must drop its write end: if the child exits before reporting, read then sees end
    // of file and returns 0 instead of blocking forever.
    close(ready[1]);
    char c = 0;
    // Testing pid_ first skips the read when fork failed and returned -1.
    const bool ok = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    return ok;
  }
  // Sends sig and waits until it took effect.
  void signal(int sig) {
    kill(pid_, sig);
    // A plain waitpid does not report a continued child, so waiting here would block. Callers poll
    // with answers() instead.
    if (sig == SIGCONT) return;
    // Signals take effect asynchronously. WUNTRACED makes the wait return for a stopped child as
    // well as a dead one; without it the SIGSTOP case would hang.
    waitpid(pid_, nullptr, WUNTRACED);
    // The child has been reaped, so its number may be reused; -1 keeps end from signalling a
    // stranger.
    if (sig == SIGKILL) pid_ = -1;
  }
  void end() {
    // The guard matters because kill with -1 addresses every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Never returns, otherwise the child would go on running the parent's tests. It leaves with
  // _exit, which skips the exit handlers and buffered output inherited by the fork. The words are
  // a copy in the child, so sets last until that process dies.
  [[noreturn]] void serve(Words words, int readyFd) {
    mux::Server server;
    if (mux::server_open(server, dir_) != mux::SERVER_OK) _exit(1);
    // Written after the server is open, so that the parent goes on only when there is something to
    // connect to.
    if (write(readyFd, "r", 1) != 1) _exit(1);
    for (;;) mux::server_wait(server, 50, answer, &words);
  }
  // GETS[i] and SETS[i] both address word i: al 0x1D returns w[2] in bx, and al 0x13 with bx 19500
  // stores w[1]. 0xFF in al marks an answer and is in neither table, so later turns of the loop
  // cannot match it again. Other codes leave al as it came.
  static void answer(void* ctx, mux::Regs& r) {
    static constexpr uint8_t GETS[7] = {0x10, 0x12, 0x1D, 0x14, 0x16, 0x18, 0x1F};
    static constexpr uint8_t SETS[7] = {0x11, 0x13, 0x1E, 0x15, 0x17, 0x19, 0x20};
    Words& w = *static_cast<Words*>(ctx);
    for (int i = 0; i < 7; ++i) {
      if (r.al == GETS[i])
        r.bx = w[size_t(i)], r.al = 0xFF;
      else if (r.al == SETS[i])
        w[size_t(i)] = r.bx, r.al = 0xFF;
    }
    if (r.al == RES_INSTALLED) r.al = 0xFF;
  }
  std::string dir_;
  pid_t pid_ = -1;
};

struct SilenceCase {
  const char* what;
  int signal;  // what happens to the recorder
};

class SilentRecorder : public ResidentLink, public ::testing::WithParamInterface<SilenceCase> {
 protected:
  void SetUp() override {
    ResidentLink::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/tvmuxXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    g_mgr.muxHook = nullptr;  // the real link
    mux::link_reset();
    mux::set_socket_dir(dir_.c_str());
  }
  void TearDown() override {
    mux::link_reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ResidentLink::TearDown();
  }
  static bool answers() {
    // 200 tries with 10 ms between them give at least two seconds, room for several of the link's
    // own retries.
    for (int i = 0; i < 200; ++i) {  // the link retries every half second on its own
      mux::Regs r;
      res_call(r);
      if (r.al == 0xFF) return true;
      usleep(10000);
    }
    return false;
  }
  std::string dir_;
};

TEST_P(SilentRecorder, NeverTurnsAnUnansweredReadIntoParameters) {
  // Differs from STORED in all seven places, so one leaked word is enough to fail the comparison.
  const Words RECORDERS = {6, 19000, 21000, 3, 60, uint16_t(-8), 1};
  RecorderProcess recorder(dir_);
  ASSERT_TRUE(recorder.start(RECORDERS));
  ASSERT_TRUE(answers());
  g_mgr.residentPresent = 1;
  res_read_params();
  ASSERT_EQ(settings_words(), RECORDERS);  // the link itself works

  set_settings_words(STORED);
  // signal returns after the stop or kill has happened, so the read that follows cannot be
  // answered.
  recorder.signal(GetParam().signal);
  res_read_params();
  EXPECT_EQ(settings_words(), STORED);

  // The recorder comes back (continued, or started again): what it gets are the stored
  // words, never zeros or anything else that came from the unanswered read.
  if (GetParam().signal == SIGSTOP) {
    recorder.signal(SIGCONT);
  } else {
    ASSERT_TRUE(recorder.start(RECORDERS));
  }
  ASSERT_TRUE(answers());
  res_write_params();
  // Zeroing the settings proves that the values compared next came back from the recorder.
  set_settings_words(Words{});
  res_read_params();
  EXPECT_EQ(settings_words(), STORED);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRecorder,
                         ::testing::Values(SilenceCase{"killed", SIGKILL}, SilenceCase{"paused", SIGSTOP}),
                         tirva_test::NamedBy<&SilenceCase::what>{});

// Words not set here keep their defaults, such as 20325 for the lower threshold. The calibration
// -4 goes out as its 16-bit pattern 65532.
TEST_F(ResidentLink, WritingSendsAllSevenWords) {
  g_mgr.residentPresent = 1;
  g_mgr.settings.upperThrPeriod = 19500;
  g_mgr.settings.calibrationUs = -4;
  res_write_params();
  using Set = std::pair<uint8_t, uint16_t>;
  EXPECT_EQ(g_fake.sets,
            (std::vector<Set>{
                {0x11, 0}, {0x13, 19500}, {0x1E, 20325}, {0x15, 0}, {0x17, 0}, {0x19, uint16_t(-4)}, {0x20, 0}}));
}

TEST_F(ResidentLink, FlushAsksTheRecorder) {
  g_mgr.residentPresent = 1;
  res_flush();
  EXPECT_EQ(g_fake.calls, std::vector<uint8_t>{0x03});
}

// A result of 0 lets the exit go on and 1 stays in the program.
struct ExitCase {
  const char* what;
  uint16_t lanSupport, present;
  std::vector<uint16_t> keys;
  int result;
  std::vector<uint8_t> calls;
};

class ExitPrompt : public ResidentLink, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPrompt, OffersToSwitchRecording) {
  const ExitCase& c = GetParam();
  g_mgr.settings.lanSupport = c.lanSupport;
  g_mgr.residentPresent = c.present;
  g_fake.installed = c.present != 0;
  for (uint16_t k : c.keys) keys({k});
  EXPECT_EQ(exit_prompt(), c.result);
  EXPECT_EQ(g_fake.calls, c.calls);
}

// The question is skipped for lanSupport 1 without a recorder. With lanSupport 0 it is asked, and
// the choice sent, even when present is 0.
INSTANTIATE_TEST_SUITE_P(Cases, ExitPrompt,
                         ::testing::Values(ExitCase{"switch on", 0, 1, {KEY_ENTER}, 0, {ON}},
                                           ExitCase{"switch off", 0, 1, {KEY_DOWN, KEY_ENTER}, 0, {OFF}},
                                           ExitCase{"stay", 0, 1, {KEY_ESC}, 1, {}},
                                           ExitCase{"sent without a recorder too", 0, 0, {KEY_ENTER}, 0, {ON}},
                                           ExitCase{"LAN server asks", 1, 1, {KEY_DOWN, KEY_ENTER}, 0, {OFF}},
                                           ExitCase{"LAN client does not ask", 1, 0, {}, 0, {}}),
                         tirva_test::NamedBy<&ExitCase::what>{});

// Unlike the recording-off prompt of res_check, this one must stay silent.
TEST_F(ResidentLink, ExitPromptWindow) {
  pc::script::call(grab_screen, nullptr);
  keys({KEY_ESC});
  exit_prompt();
  EXPECT_NE(g_screen.find("Внимание! При выходе:"), std::string::npos);
  EXPECT_NE(g_screen.find("<Esc - отменить>"), std::string::npos);
  EXPECT_EQ(pc::script::bell_count(), 0);
}

}  // namespace
