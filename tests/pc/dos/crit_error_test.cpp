// The critical-error hook: what the handler gets, and what its answers do.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos_fixture.h"
#include "pc/dos/dos_state.h"

namespace {

struct Seen {
  std::vector<dos::CritError> calls;
  std::vector<dos::ExtError> ext;  // 59h as the handler sees it
  std::vector<int> answers;        // given in turn; the last one repeats
};
// Shared by the handler and the tests. SetUp replaces it, so that no test sees the calls of the
// one before.
Seen g_seen;

int recording_handler(const dos::CritError& ce) {
  g_seen.calls.push_back(ce);
  g_seen.ext.push_back(dos::dos_ext_error());
  // The current call is already recorded, so call n takes answer n: with three answers the fifth
  // call gets index min(5, 3) - 1 = 2. A test must fill answers before the handler can run, as an
  // empty list has no valid index.
  size_t i = std::min(g_seen.calls.size(), g_seen.answers.size()) - 1;
  return g_seen.answers[i];
}

class CritErrorTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    g_seen = Seen{};
    dos::dos_set_crit_handler(recording_handler);
  }
  void use_printer(const std::string& prn) {
    pc::PlatformConfig cfg = cfg_;
    cfg.prn = prn;
    configure(cfg);
    // configure() ends with a reset of the DOS layer, so the handler and the timeout are set after
    // it, not before.
    dos::dos_set_crit_handler(recording_handler);
    dos::dos_state().printerTimeoutMs = 300;
  }
};

TEST_F(CritErrorTest, UnreachablePrinterIsNotReadyOnTheSerialLocus) {
  use_printer("device:/nonexistent/lp0");
  g_seen.answers = {dos::CRIT_FAIL};
  int h = dos::dos_create("PRN", 0);
  // Creating PRN succeeds although its host device does not exist; the error comes with the first
  // write.
  ASSERT_GE(h, 5);
  EXPECT_TRUE(dos::dos_is_device(h));
  EXPECT_EQ(dos::dos_write(h, "x\r\n", 3), -1);
  ASSERT_EQ(g_seen.calls.size(), 1u);
  const dos::CritError& ce = g_seen.calls[0];
  EXPECT_EQ(ce.code, 2);
  EXPECT_TRUE(ce.isDevice);
  EXPECT_EQ(std::string(ce.deviceName, 8), "PRN     ");
  EXPECT_EQ(ce.flags & 0x19, 0x19);  // write, fail and retry allowed
  EXPECT_EQ(g_seen.ext[0].code, dos::ERR_NOT_READY);
  EXPECT_EQ(g_seen.ext[0].locus, dos::LOCUS_SERIAL);
  // The handler saw the cause, not ready. Once it answers fail, the caller gets the INT 24h
  // failure code instead, while the locus stays.
  EXPECT_EQ(dos::dos_error(), dos::ERR_FAIL_ON_INT24);
  EXPECT_EQ(dos::dos_ext_error().locus, dos::LOCUS_SERIAL);
  dos::dos_close(h);
}

TEST_F(CritErrorTest, RetryRepeatsTheHostCall) {
  use_printer("device:/nonexistent/lp0");
  g_seen.answers = {dos::CRIT_RETRY, dos::CRIT_RETRY, dos::CRIT_FAIL};
  make_dir("c/ANY");
  int h = dos::dos_open("c:\\any\\prn.txt", dos::OPEN_WRITE);  // PRN in any folder, any extension
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::dos_write(h, "x", 1), -1);
  // One write makes three handler calls: the first try and two retries each fail, and the third
  // answer ends it.
  EXPECT_EQ(g_seen.calls.size(), 3u);
  dos::dos_close(h);
}

TEST_F(CritErrorTest, RetrySucceedsOnceTheMediumIsBack) {
  // Drive A: is removable; without its folder there is no disk in it.
  std::string cmd = "rmdir '" + host("a") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Static, because a lambda without captures can use it while a plain local would need capturing.
  static std::string folder;
  folder = host("a");
  g_seen.answers = {dos::CRIT_RETRY};
  dos::dos_set_crit_handler([](const dos::CritError& ce) {
    mkdir(folder.c_str(), 0755);  // the operator puts the diskette in
    return recording_handler(ce);
  });
  int h = dos::dos_create("A:\\NEW.TXT", 0);
  EXPECT_GE(h, 5);
  // One call is enough: the folder exists before the retry answer is returned, so the second
  // attempt succeeds.
  ASSERT_EQ(g_seen.calls.size(), 1u);
  EXPECT_EQ(g_seen.calls[0].code, 2);
  EXPECT_EQ(g_seen.calls[0].drive, 0);
  EXPECT_FALSE(g_seen.calls[0].isDevice);
  EXPECT_EQ(g_seen.calls[0].flags & 0x01, 0);  // finding the folder is a read
  EXPECT_EQ(g_seen.ext[0].locus, dos::LOCUS_BLOCK);
  dos::dos_close(h);
}

TEST_F(CritErrorTest, WithoutHandlerTheCallFails) {
  // SetUp installed the recording handler, so it has to be taken out. The result is the same error
  // as a fail answer.
  dos::dos_set_crit_handler(nullptr);
  std::string cmd = "rmdir '" + host("a") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  dos::FindData fd;
  EXPECT_EQ(dos::dos_find_first("A:\\*.*", 0, &fd), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_FAIL_ON_INT24);
  EXPECT_EQ(dos::dos_ext_error().code, dos::ERR_NOT_READY);
}

TEST_F(CritErrorTest, AbortEndsTheProgram) {
  use_printer("device:/nonexistent/lp0");
  // The block runs in a child process, so the abort ends that process with code 2 and the test
  // program goes on.
  EXPECT_EXIT(
      {
        dos::dos_set_crit_handler([](const dos::CritError&) { return int(dos::CRIT_ABORT); });
        int h = dos::dos_create("PRN", 0);
        dos::dos_write(h, "x", 1);
      },
      ::testing::ExitedWithCode(2), "");
}

}  // namespace
