// Printers: PRN and the parallel port on file, device and command targets; time-outs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos_fixture.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos/dos_state.h"
#include "pc/dos/printer_device.h"

namespace {

int g_critCalls;
// Answers Fail, so a critical error ends the failing call instead of starting another attempt.
int count_and_fail(const dos::CritError&) {
  ++g_critCalls;
  return dos::CRIT_FAIL;
}

class Printer : public DosTest {
 protected:
  // Points PRN and LPT1 at the given targets and clears the critical-error count, which is global
  // and would otherwise carry over from an earlier test.
  void use(const std::string& prn, const std::string& lpt1) {
    pc::PlatformConfig cfg = cfg_;
    cfg.prn = prn;
    cfg.lpt1 = lpt1;
    configure(cfg);
    // A short limit of 300 ms, so that tests with a command that never reads its input end
    // quickly.
    dos::dos_state().printerTimeoutMs = 300;
    g_critCalls = 0;
    dos::dos_set_crit_handler(count_and_fail);
  }
};

TEST(PrinterTarget, ParsesTheSettingForms) {
  dos::PrinterTarget t;
  ASSERT_TRUE(dos::parse_printer_target("lp", &t));
  EXPECT_EQ(t.kind, dos::PrinterTarget::Kind::Lp);
  EXPECT_EQ(t.path, "");
  ASSERT_TRUE(dos::parse_printer_target("LP:Office_A4", &t));
  EXPECT_EQ(t.kind, dos::PrinterTarget::Kind::Lp);
  EXPECT_EQ(t.path, "Office_A4");
  ASSERT_TRUE(dos::parse_printer_target("file:/tmp/p.prn", &t));
  EXPECT_EQ(t.kind, dos::PrinterTarget::Kind::File);
  EXPECT_EQ(t.path, "/tmp/p.prn");
  // The prefix matches in any case, but the path after it keeps its own, as host file names need.
  ASSERT_TRUE(dos::parse_printer_target("File:/tmp/P.prn", &t));
  EXPECT_EQ(t.path, "/tmp/P.prn");
  ASSERT_TRUE(dos::parse_printer_target("device:/dev/usb/lp0", &t));
  EXPECT_EQ(t.kind, dos::PrinterTarget::Kind::Device);
  ASSERT_TRUE(dos::parse_printer_target("command:a;rm -rf x", &t));  // no shell: ';' is just a byte
  EXPECT_EQ(t.argv[0], "a;rm");
  // Refused are prefixes with nothing or only blanks after them, unknown forms, and a quote that
  // is never closed. "lpr" shows that "lp" must match as a whole word.
  for (const char* bad : {"command:", "command:  ", "file:", "lp:", "ftp://x", "lpr", "command:lp -t 'open"})
    EXPECT_FALSE(dos::parse_printer_target(bad, &t)) << bad;
}

// Blanks and tabs separate words outside quotes. Each kind of quote protects the other, and quoted
// pieces join the text they touch, so x''y is the single word xy, while '' standing alone is an
// empty argument. Variables, wildcards, backquotes and backslashes stay as written.
TEST(PrinterTarget, CommandWordsAndQuotes) {
  struct Case {
    const char* command;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"lpr  -P office\t-o raw", {"lpr", "-P", "office", "-o", "raw"}},
      {"lp -t 'Frequency table'", {"lp", "-t", "Frequency table"}},
      {"lp -t \"Op's table\" -n 2", {"lp", "-t", "Op's table", "-n", "2"}},
      {"lp -t 'say \"hi\"'", {"lp", "-t", "say \"hi\""}},
      {"dd \"of=/tmp/a b/out\"", {"dd", "of=/tmp/a b/out"}},
      {"lp -o'media=A4' x''y", {"lp", "-omedia=A4", "xy"}},
      {"prog '' end", {"prog", "", "end"}},
      {"prog $HOME *.prn `id` \\n", {"prog", "$HOME", "*.prn", "`id`", "\\n"}},
  };
  for (const Case& c : cases) {
    dos::PrinterTarget t;
    std::string setting = std::string("command:") + c.command;
    ASSERT_TRUE(dos::parse_printer_target(setting, &t)) << c.command;
    EXPECT_EQ(t.kind, dos::PrinterTarget::Kind::Command);
    EXPECT_EQ(t.argv, c.argv) << c.command;
  }
}

TEST_F(Printer, PrnToAFileIsByteExact) {
  use("file:" + host("prn.out"), "file:" + host("lpt1.out"));
  make_dir("c/D");
  std::string text = std::string("      Время  Частота\r\n"_cp) + "\x0c";
  // The bare name, a name behind an existing folder and a name with a colon all reach the same
  // device.
  for (const char* name : {"prn", "C:\\D\\PRN", "Prn:"}) {
    int h = dos::dos_create(name, 0);
    ASSERT_GE(h, 5) << name;
    EXPECT_EQ(dos::dos_write(h, text.data(), uint32_t(text.size())), int32_t(text.size()));
    EXPECT_EQ(dos::dos_close(h), 0);
  }
  EXPECT_EQ(read_host("prn.out"), text + text + text);  // jobs follow one another
  EXPECT_EQ(g_critCalls, 0);
  // As in DOS, the folder must exist ("IF EXIST X\NUL" relies on it).
  EXPECT_EQ(dos::dos_create("C:\\NODIR\\PRN", 0), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
}

TEST_F(Printer, CommandGetsTheBytesOnItsInput) {
  // dd copies its input to a file, so that file shows exactly what the command was given.
  use("command:dd of=" + host("cmd.out") + " status=none", "lp");
  int h = dos::dos_create("PRN", 0);
  std::string bytes = "\x1b@ab\x80\xff";
  EXPECT_EQ(dos::dos_write(h, bytes.data(), uint32_t(bytes.size())), int32_t(bytes.size()));
  EXPECT_EQ(dos::dos_close(h), 0);  // waits for the command to finish
  EXPECT_EQ(read_host("cmd.out"), bytes);
}

TEST_F(Printer, CommandWordWithABlankReachesTheProgramWhole) {
  make_dir("spool dir");
  // The single quotes keep the path with its blank in one argument; unquoted, dd would get two.
  use("command:dd 'of=" + host("spool dir/cmd.out") + "' status=none", "lp");
  int h = dos::dos_create("PRN", 0);
  EXPECT_EQ(dos::dos_write(h, "page\r\n", 6), 6);
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(read_host("spool dir/cmd.out"), "page\r\n");
  EXPECT_EQ(g_critCalls, 0);
}

TEST_F(Printer, CommandThatReadsNothingTimesOut) {
  use("command:sleep 30", "lp");
  int h = dos::dos_create("PRN", 0);
  // sleep never reads, so the 256 KiB fill the pipe and the write has to wait until the time
  // limit. It then fails as a whole with -1 and raises one critical error.
  std::string page(256 * 1024, 'x');  // more than a pipe holds
  EXPECT_EQ(dos::dos_write(h, page.data(), uint32_t(page.size())), -1);
  EXPECT_EQ(g_critCalls, 1);
  EXPECT_EQ(dos::dos_ext_error().code, dos::ERR_NOT_READY);
  dos::dos_close(h);
}

TEST_F(Printer, CommandThatCannotStartIsNotReady) {
  use("command:/nonexistent/printer-program", "lp");
  int h = dos::dos_create("PRN", 0);
  // The missing program is reported by the write, through the critical-error handler.
  EXPECT_EQ(dos::dos_write(h, "x", 1), -1);
  EXPECT_EQ(g_critCalls, 1);
}

TEST_F(Printer, LpMissingFromPathFailsTheWrite) {
  use("lp", "lp");
  // Copied into a string, because setenv may invalidate the pointer that getenv returned.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", host("c").c_str(), 1);
  int h = dos::dos_create("PRN", 0);
  int32_t r = dos::dos_write(h, "x", 1);
  // Restored before the checks, since the environment belongs to the whole process and later tests
  // start programs through it.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(g_critCalls, 1);
  dos::dos_close(h);
}

// A stand-in for CUPS lp on PATH: records its arguments and the job it was given.
class LpPrinter : public Printer {
 protected:
  void SetUp() override {
    Printer::SetUp();
    make_dir("bin");
    // The script finds its own folder from $0, adds one line of arguments per job to args and
    // appends its input to jobs.
    make_file("bin/lp", "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/args\"\ncat >> \"$(dirname \"$0\")/jobs\"\n");
    chmod(host("bin/lp").c_str(), 0755);
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    // Put in front, so this lp is found before an installed one while sh, cat and dirname can
    // still be found behind it.
    setenv("PATH", (host("bin") + ":" + oldPath_).c_str(), 1);
    use("lp", "lp");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    Printer::TearDown();
  }
  std::string oldPath_;
};

TEST_F(LpPrinter, PrnTextIsSpooledAsUtf8WhenClosed) {
  int h = dos::dos_create("PRN", 0);
  std::string line = "      РЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ\r\n"_cp;
  EXPECT_EQ(dos::dos_write(h, line.data(), uint32_t(line.size())), int32_t(line.size()));
  EXPECT_EQ(read_host("bin/jobs"), "");  // nothing before the job ends
  EXPECT_EQ(dos::dos_close(h), 0);
  // The job was written as CP866 bytes and is compared with the UTF-8 literal, so this proves the
  // conversion.
  EXPECT_EQ(read_host("bin/jobs"), "      РЕЗУЛЬТАТЫ ИЗМЕРЕНИЙ\r\n");
  EXPECT_EQ(read_host("bin/args"), "-t test_pc_dos PRN\n");  // no title given: the program and the device
  EXPECT_EQ(g_critCalls, 0);
}

TEST_F(LpPrinter, QueueOfTheSettingIsTheDestination) {
  use("lp:office", "lp:dotmatrix");
  dos::dos_print_title("Частота 31.12.2026");
  int h = dos::dos_create("PRN", 0);
  EXPECT_EQ(dos::dos_write(h, "x\r\n", 3), 3);
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(bios::printer_init(0), 0x90);
  // Form feed followed by ESC @ ends the port's job, so lp runs without any close. The title set
  // once serves both jobs; only the port's job adds "-o raw".
  for (char c : std::string("\x0c\x1b\x40")) bios::printer_putc(0, uint8_t(c));
  EXPECT_EQ(read_host("bin/args"), "-t Частота 31.12.2026 -d office\n-t Частота 31.12.2026 -d dotmatrix -o raw\n");
}

// Global, so that a handler without captures can reach the script's path.
std::string g_lpScript;

TEST_F(LpPrinter, LpThatRefusesTheJobIsNotReadyAndRetryResendsIt) {
  // Reads the whole job before failing, so the refusal shows in the exit status and not as a
  // broken pipe.
  make_file("bin/lp", "#!/bin/sh\ncat >/dev/null\necho 'lp: No default destination' >&2\nexit 1\n");
  g_critCalls = 0;
  dos::dos_set_crit_handler([](const dos::CritError& ce) {
    ++g_critCalls;
    EXPECT_EQ(ce.code, 2);
    EXPECT_EQ(std::string(ce.deviceName, 8), "PRN     ");
    // The first refusal is answered with Retry and the second with Fail, which makes two calls in
    // all.
    if (g_critCalls > 1) return int(dos::CRIT_FAIL);
    return int(dos::CRIT_RETRY);  // the operator sets up the printer, then retries
  });
  int h = dos::dos_create("PRN", 0);
  // The write succeeds although lp will refuse: the bytes are held back and go to lp only on
  // close.
  EXPECT_EQ(dos::dos_write(h, "page\r\n", 6), 6);
  EXPECT_EQ(dos::dos_close(h), -1);  // refused twice: the close fails, nothing spooled
  EXPECT_EQ(g_critCalls, 2);
  EXPECT_EQ(dos::dos_ext_error().code, dos::ERR_NOT_READY);
  EXPECT_EQ(read_host("bin/jobs"), "");

  dos::dos_set_crit_handler([](const dos::CritError&) {
    ++g_critCalls;
    // Overwriting the existing file keeps its execute permission, and the temporary stream closes
    // at the end of the statement, so the new script is complete before the retry runs it.
    std::ofstream(g_lpScript) << "#!/bin/sh\ncat >> \"$(dirname \"$0\")/jobs\"\n";
    return int(dos::CRIT_RETRY);
  });
  // Has to be set before the close below, the point at which the handler first uses it.
  g_lpScript = host("bin/lp");
  g_critCalls = 0;
  h = dos::dos_create("PRN", 0);
  EXPECT_EQ(dos::dos_write(h, "page\r\n", 6), 6);
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(g_critCalls, 1);
  EXPECT_EQ(read_host("bin/jobs"), "page\r\n");  // the kept job went out on the retry
}

TEST_F(LpPrinter, ParallelPortJobIsRawAndEndsWithFormFeedAndReset) {
  EXPECT_EQ(bios::printer_init(0), 0x90);
  std::string page = "\x1b\x33\x18\x80\xb0\x0d\x0a\x0c\x1b\x40";
  for (char c : page) bios::printer_putc(0, uint8_t(c));
  // Bytes such as 0x80 and 0xb0 arrive unchanged, unlike text sent to PRN through lp, which is
  // converted to UTF-8. The job is already there after the last byte.
  EXPECT_EQ(read_host("bin/jobs"), page);
  EXPECT_EQ(read_host("bin/args"), "-t test_pc_dos LPT1 -o raw\n");
}

TEST_F(Printer, BiosPortSendsBytesUntranslated) {
  use("lp", "file:" + host("lpt1.out"));
  EXPECT_EQ(bios::printer_init(0), 0x90);
  std::string stream = "\x1b\x33\x18\x1b\x4b\xe0\x01\x80\x0d\x0a\x0c\x1b\x40";
  for (char c : stream) EXPECT_EQ(bios::printer_putc(0, uint8_t(c)), 0x90);
  EXPECT_EQ(read_host("lpt1.out"), stream);
  EXPECT_EQ(dos::dos_open("LPT1", dos::OPEN_WRITE) >= 5, true);  // the DOS device of the same port
}

TEST_F(Printer, BiosPortThatCannotBeOpenedReportsPaperOut) {
  use("lp", "device:/nonexistent/lp0");
  uint8_t st = bios::printer_init(0);
  EXPECT_EQ(st & bios::PRN_PAPER_OUT, bios::PRN_PAPER_OUT);
  // The failed init does not stop later calls; each byte sent still reports a status other than
  // 0x90.
  EXPECT_NE(bios::printer_putc(0, 'x'), 0x90);
  EXPECT_EQ(g_critCalls, 0);  // the BIOS has no critical errors
}

TEST_F(Printer, BiosPortTimesOutOnceNotPerByte) {
  use("lp", "command:sleep 30");
  EXPECT_EQ(bios::printer_init(0), 0x90);
  int failures = 0;
  // 200000 bytes are more than a default Linux pipe of 65536 holds, so some must fail. Waiting 300
  // ms for each of the more than 100000 left over would take hours; the wait may therefore happen
  // only once.
  for (int i = 0; i < 200000; ++i)
    if (bios::printer_putc(0, 'x') != 0x90) ++failures;
  EXPECT_GT(failures, 0);
  // The port stays in the timed-out state, so a further byte reports the time-out again.
  EXPECT_EQ(bios::printer_putc(0, 'x'), bios::PRN_TIMEOUT);
}

}  // namespace
