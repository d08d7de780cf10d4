// Running programs, the program's own path, and console output in the user's locale.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dos_fixture.h"
#include "pc/cp866.h"
#include "pc/dos/console.h"
#include "pc/dos/dos_state.h"

namespace {

class Process : public DosTest {};

TEST_F(Process, ExecRunsInTheCurrentDirectoryWithTheArguments) {
  make_dir("c/WORK");
  make_file("c/RUN.SH", "#!/bin/sh\npwd > out.txt\necho \"$1|$2\" >> out.txt\nexit 7\n");
  chmod(host("c/RUN.SH").c_str(), 0755);
  ASSERT_EQ(dos::dos_chdir("C:\\WORK"), 0);
  const char* argv[] = {"RUN.SH", "12.01.2024", "Гц"_cp, nullptr};
  EXPECT_EQ(dos::dos_exec("C:\\RUN.SH", argv), 7);
  EXPECT_EQ(read_host("c/WORK/out.txt"), host("c/WORK") + "\n12.01.2024|Гц\n");
  EXPECT_EQ(dos::dos_exec("C:\\MISSING.EXE", argv), -1);
  make_file("c/NOTEXEC.SH", "x");
  EXPECT_EQ(dos::dos_exec("C:\\NOTEXEC.SH", argv), -1);
}

TEST_F(Process, ExecCaptureTakesWhatTheProgramSaysInCodePage866) {
  dos::dos_state().charset = dos::ConsoleCharset::Utf8;  // the user's terminal, as the child sees it
  make_file("c/SAY.SH",
            "#!/bin/sh\necho \"Рисунок $1\"\necho \"Ошибка\" >&2\n"
            "cat\necho \"end\"\nexit 3\n");  // cat: its input is empty, not the terminal
  chmod(host("c/SAY.SH").c_str(), 0755);
  const char* argv[] = {"SAY.SH", "Гц"_cp, nullptr};
  std::string out;
  EXPECT_EQ(dos::dos_exec_capture("C:\\SAY.SH", argv, &out), 3);
  EXPECT_EQ(out, std::string("Рисунок Гц\nОшибка\nend\n"_cp));
  // A program that says a lot is read to its end; the first bytes are kept.
  make_file("c/LOUD.SH", "#!/bin/sh\nyes tirva | head -c 1000000\n");
  chmod(host("c/LOUD.SH").c_str(), 0755);
  const char* loud[] = {"LOUD.SH", nullptr};
  EXPECT_EQ(dos::dos_exec_capture("C:\\LOUD.SH", loud, &out), 0);
  EXPECT_EQ(out.size(), dos::DOS_EXEC_OUTPUT_MAX);
  EXPECT_EQ(dos::dos_exec_capture("C:\\MISSING.EXE", argv, &out), -1);
  EXPECT_EQ(out, "");
}

TEST_F(Process, ProgramPathIsTheDosPathOfTheExecutable) {
  pc::PlatformConfig cfg = cfg_;
  cfg.drives = {{'C', "/", false, false}};
  configure(cfg);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string p = dos::dos_program_path();
  EXPECT_EQ(p.substr(0, 3), "C:\\");
  EXPECT_EQ(p, dos::dos_path_from_host(std::string(exe, size_t(n))));
  std::string back;
  ASSERT_TRUE(dos::dos_host_path(p.c_str(), &back));
  EXPECT_EQ(back, std::string(exe, size_t(n)));
}

TEST_F(Process, RelativeHostPathsAreBelowTheCurrentDirectory) {
  make_dir("c/данные");
  make_dir("c/данные/d");
  ASSERT_EQ(dos::dos_chdir("C:\\"), 0);
  EXPECT_EQ(dos::dos_path_from_host("данные/d/2024*"), std::string("C:\\ДАННЫЕ\\D\\2024*"_cp));
  ASSERT_EQ(dos::dos_chdir("C:\\ДАННЫЕ"_cp), 0);
  EXPECT_EQ(dos::dos_path_from_host("d/x.frq"), std::string("C:\\ДАННЫЕ\\D\\X.FRQ"_cp));
  EXPECT_EQ(dos::dos_path_from_host("D\\X.FRQ"), std::string("C:\\ДАННЫЕ\\D\\X.FRQ"_cp));  // a DOS path as it is
}

// A folder's NAME~N alias depends on its neighbours with the same stem when the folder is
// read anew (the next run); the paths the layer builds itself (the program's folder, the
// start-up directory) must not move with it.
TEST_F(Process, PathsOfHostFoldersSurviveNeighboursWithTheSameStem) {
  make_dir("c/recorder-station");
  make_dir("c/recorder-station/d");
  std::string before = dos::dos_path_from_host(host("c/recorder-station/d"));
  EXPECT_EQ(before, "C:\\RECORDER-STATION\\D");
  make_dir("c/recorder-backup");   // sorts first: RECORD~1 in a folder read anew
  make_dir("c/recorder station");  // a blank cannot stand in a DOS path: keeps its alias
  EXPECT_EQ(dos::dos_path_from_host(host("c/recorder-station/d")), before);
  std::string back;
  ASSERT_TRUE(dos::dos_host_path(before.c_str(), &back));
  EXPECT_EQ(back, host("c/recorder-station/d"));
  EXPECT_NE(dos::dos_path_from_host(host("c/recorder station")).find('~'), std::string::npos);

  ASSERT_EQ(chdir(host("c/recorder-station").c_str()), 0);
  dos::dos_reset();
  make_dir("c/recorder-annex");
  char cwd[65] = {};
  ASSERT_EQ(dos::dos_get_cwd(3, cwd), 0);
  EXPECT_STREQ(cwd, "RECORDER-STATION");
  make_file("c/recorder-station/MARK.TXT", "station");
  int h = dos::dos_open("MARK.TXT", dos::OPEN_READ);
  EXPECT_GE(h, 5);
  if (h >= 5) dos::dos_close(h);
  ASSERT_EQ(chdir("/"), 0);
}

// Whole names make paths longer than DOS's: beyond its 64-byte directory the 8.3 names
// come back, so a deep installation still fits the programs' 80-byte path buffers.
TEST_F(Process, LongFolderNamesOnlyWhileTheDirectoryFits) {
  const std::string top = "c/tirva-installation-of-the-frequency-recorder";  // 44 bytes
  const std::string deep = top + "/software-of-substation-one";              // and 26
  make_dir(top);
  make_dir(deep);
  make_file(top + "/tirvamgr", "");
  make_file(deep + "/tirvamgr", "");
  struct Case {
    std::string host;
    std::string dos;
  };
  const Case cases[] = {
      {host(top + "/tirvamgr"), "C:\\TIRVA-INSTALLATION-OF-THE-FREQUENCY-RECORDER\\TIRVAMGR"},
      {host(deep + "/tirvamgr"), "C:\\TIRVA-~1\\SOFTWA~1\\TIRVAMGR"},  // 71 folder bytes in whole names
      {host(deep), "C:\\TIRVA-~1\\SOFTWA~1"},                          // the folder itself counts
  };
  for (const Case& c : cases) {
    std::string dos = dos::dos_path_from_host(c.host);
    EXPECT_EQ(dos, c.dos) << c.host;
    std::string back;
    ASSERT_TRUE(dos::dos_host_path(dos.c_str(), &back)) << dos;
    EXPECT_EQ(back, c.host);
  }
}

TEST(Console, LocaleCharsetDecidesTheConversion) {
  struct Case {
    const char* codeset;
    dos::ConsoleCharsetKind kind;
  };
  const Case cases[] = {{"UTF-8", dos::ConsoleCharsetKind::Utf8},
                        {"utf8", dos::ConsoleCharsetKind::Utf8},
                        {"ANSI_X3.4-1968", dos::ConsoleCharsetKind::Utf8},
                        {"KOI8-R", dos::ConsoleCharsetKind::Other},
                        {"ISO-8859-5", dos::ConsoleCharsetKind::Other}};
  for (const Case& c : cases) EXPECT_EQ(dos::console_charset_kind(c.codeset), c.kind) << c.codeset;
}

// What a write to standard output puts on the host's fd 1.
std::string captured_stdout(const std::string& text) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  int saved = dup(1);
  dup2(fds[1], 1);
  dos::dos_write(1, text.data(), uint32_t(text.size()));
  dup2(saved, 1);
  close(saved);
  close(fds[1]);
  char buf[256];
  ssize_t got = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  return got > 0 ? std::string(buf, size_t(got)) : "";
}

TEST(Console, OtherLocalesGetTheirOwnBytes) {
  dos::dos_reset();
  iconv_t cd = iconv_open("KOI8-R//TRANSLIT", "CP866");
  if (cd == iconv_t(-1)) GTEST_SKIP() << "no KOI8-R in iconv";
  dos::dos_state().charset = dos::ConsoleCharset::Iconv;
  dos::dos_state().iconvDesc = cd;
  EXPECT_EQ(captured_stdout("Да\n"_cp), "\xe4\xc1\n");  // Д а in KOI8-R
  dos::dos_reset();
}

TEST(Console, StandardOutputShowsCodePage866AsUtf8) {
  dos::dos_reset();
  dos::dos_state().charset = dos::ConsoleCharset::Utf8;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(1);
  dup2(fds[1], 1);
  std::string text = "Не могу открыть файл X.\n"_cp;
  int32_t n = dos::dos_write(1, text.data(), uint32_t(text.size()));
  dos::dos_putc(char(0x80));  // А
  dup2(saved, 1);
  close(saved);
  close(fds[1]);
  char buf[256];
  ssize_t got = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  EXPECT_EQ(n, int32_t(text.size()));  // DOS counts the bytes it was given
  EXPECT_EQ(std::string(buf, size_t(got)), "Не могу открыть файл X.\nА");
}

}  // namespace
