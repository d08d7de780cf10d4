// TIRVAEXP run in-process on day files in a temporary folder.
#include "dbfconv/dbf_convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/freq_record.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/platform_config.h"

namespace {

namespace fs = std::filesystem;

// One reading as the tests write it down. In memory the struct is padded, so it goes to disk
// through day_bytes and not as it lies.
struct Rec {
  uint32_t ticks;
  uint16_t period;
};

// Lays each reading out in six bytes, low byte first, four for the ticks and two for the period:
// {10, 0xFFFF} becomes 0A 00 00 00 FF FF.
std::string day_bytes(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& r : recs) {
    for (int i = 0; i < 4; ++i) s += char(r.ticks >> (8 * i));
    s += char(r.period);
    s += char(r.period >> 8);
  }
  return s;
}

// The ticks count up from 0 and the periods run through 19900..20099 again and again, so
// neighbouring rows differ and a row lost or moved at a block boundary shows.
std::vector<Rec> dense(uint32_t n) {
  std::vector<Rec> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back({i, uint16_t(19900 + i % 200)});
  return v;
}

// A row as printf makes it from the viewer's time and the frequency.
std::string expected_row(const Rec& r) {
  ClockTime t = ticks_to_clock(r.ticks);
  char buf[64];
  std::snprintf(buf, sizeof buf, " %02u:%02u:%02u%02.3f", t.hours, t.minutes, t.seconds,
                r.period ? 1000000.0 / r.period : 99.999);
  // A row is a space, eight characters of time and six of frequency. A period of 10000 prints as
  // 100.000, and the cut at 15 leaves 100.00.
  return std::string(buf).substr(0, 15);
}

// A file that cannot be opened reads as an empty string, so a missing table fails the size check
// in expect_table.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each byte goes through uint8_t first, since a signed char of 0x80 or more would spread its sign
// over the upper bits. The string must hold four bytes from o on.
uint32_t u32_at(const std::string& s, size_t o) {
  return uint32_t(uint8_t(s[o])) | uint32_t(uint8_t(s[o + 1])) << 8 | uint32_t(uint8_t(s[o + 2])) << 16 |
         uint32_t(uint8_t(s[o + 3])) << 24;
}

// Gives each test a temporary folder of its own. The program runs inside the test process, so the
// current folder, LC_ALL, the platform configuration and the DOS layer outlive a run; they are
// saved or reset before each test and put back after it.
class DbfConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be an array that can be written
    // to.
    char tmpl[] = "/tmp/dbfconvXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    oldCwd_ = fs::current_path();
    savedConfig_ = pc::platform_config();
    const char* lcAll = getenv("LC_ALL");
    hadLcAll_ = lcAll != nullptr;
    // The text is copied before setenv below, which may invalidate the pointer getenv returned.
    if (hadLcAll_) oldLcAll_ = lcAll;
    setenv("LC_ALL", "C.UTF-8", 1);  // messages come back as UTF-8
    dos::dos_reset();
  }
  void TearDown() override {
    if (hadLcAll_)
      setenv("LC_ALL", oldLcAll_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    // A test may have made the temporary folder the current one, so the process leaves it before
    // it is deleted.
    fs::current_path(oldCwd_);
    pc::platform_config_set(savedConfig_);
    dos::dos_reset();
    fs::remove_all(dir_);
  }
  // Creates the folders on the way and replaces a file already there. The stream is a temporary
  // that closes at the end of its statement, so the bytes are in the file on return.
  fs::path put(const std::string& rel, const std::string& bytes) {
    fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Runs the program with the console captured; returns the exit status.
  int run(std::vector<std::string> args) {
    std::vector<const char*> argv{"TIRVAEXP"};
    // The pointers lead into args, a copy owned by this call, and so stay valid for the whole run.
    for (const std::string& a : args) argv.push_back(a.c_str());
    fs::path cap = dir_ / "console.txt";
    // Text still buffered here belongs to the test's own output and would otherwise land in the
    // captured file.
    fflush(stdout);
    int saved = dup(1);
    int fd = open(cap.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
    int rc = tirvaexp_run(int(argv.size()), argv.data());
    // What the program printed may still be in the buffer. It has to go out before descriptor 1 is
    // put back, or it would reach the real console and be absent from console_.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    console_ = slurp(cap);
    // The capture lies in the folder the tests list, so it is removed before names_in can see it.
    fs::remove(cap);
    return rc;
  }
  std::set<std::string> names_in(const fs::path& d) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(d)) s.insert(e.path().filename().string());
    return s;
  }
  // Builds the expected message: the CP866 format turned into UTF-8, with its first %s replaced by
  // the path. A format without %s makes replace throw.
  static std::string msg(const char* cp866Format, const std::string& path) {
    std::string f = cp866::to_utf8(cp866Format);
    return f.replace(f.find("%s"), 2, path);
  }
  // Checks a table's frame: header fields, size, count and end byte.
  static void expect_table(const std::string& t, uint32_t rows, uint8_t y, uint8_t m, uint8_t d) {
    // 97 bytes of header, 15 for each row and one end byte, so four rows make 158. The assertion
    // returns from this function on a mismatch, before the lines below index into a table that is
    // too short.
    ASSERT_EQ(t.size(), 97u + 15u * rows + 1u);
    EXPECT_EQ(uint8_t(t[0]), 3);
    EXPECT_EQ(uint8_t(t[1]), y);
    EXPECT_EQ(uint8_t(t[2]), m);
    EXPECT_EQ(uint8_t(t[3]), d);
    EXPECT_EQ(u32_at(t, 4), rows);
    EXPECT_EQ(uint8_t(t[96]), 0x0D);
    EXPECT_EQ(uint8_t(t.back()), 0x1A);
  }

  fs::path dir_, oldCwd_;
  pc::PlatformConfig savedConfig_;
  bool hadLcAll_ = false;
  std::string oldLcAll_;
  std::string console_;
};

TEST_F(DbfConvertTest, EmptyDayFileGivesHeaderAndEndByte) {
  put("20240131.frq", "");
  // The argument has no extension and the file's is in lower case, yet the file is found.
  EXPECT_EQ(run({(dir_ / "20240131").string()}), 0);
  EXPECT_EQ(console_, "");
  std::string t = slurp(dir_ / "20240131.DBF");
  expect_table(t, 0, 24, 1, 31);
  EXPECT_EQ(t.size(), 98u);
}

TEST_F(DbfConvertTest, RecordsBecomeRowsByteForByte) {
  // The partial record at the end is dropped.
  put("20240131.FRQ", day_bytes({{0, 20000}, {9, 0}, {10, 0xFFFF}, {1573039, 10000}}) + "\x01\x02\x03");
  // The argument's extension does not matter: .xyz still finds the .FRQ file.
  EXPECT_EQ(run({(dir_ / "20240131.xyz").string()}), 0);
  std::string t = slurp(dir_ / "20240131.DBF");
  expect_table(t, 4, 24, 1, 31);
  // Period 0 prints as 99.999, 0xFFFF as 1000000 / 65535 = 15.259, and 100.000 loses its last
  // digit. Tick 9 still reads 00:00:00 and the last tick 24:00:00.
  EXPECT_EQ(t.substr(97, 60), " 00:00:0050.000 00:00:0099.999 00:00:0115.259 24:00:00100.00");
}

TEST_F(DbfConvertTest, ManyBlocksOfRecords) {
  // More than two read blocks; exactly the rows of one write, so the end byte goes alone;
  // rows for three writes.
  for (uint32_t n : {40000u, 65536u, 150000u}) {
    put("20240102.frq", day_bytes(dense(n)));
    EXPECT_EQ(run({(dir_ / "20240102").string()}), 0);
    std::string t = slurp(dir_ / "20240102.DBF");
    expect_table(t, n, 24, 1, 2);
    std::vector<Rec> recs = dense(n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(t.substr(97 + 15 * i, 15), expected_row(recs[i])) << n << " " << i;
  }
}

// A name without digits is no error: the table is written with zeros for year, month and day.
TEST_F(DbfConvertTest, NameWithoutDigitsGivesDateZero) {
  put("LOGBOOKS.FRQ", day_bytes({{100, 20000}}));
  EXPECT_EQ(run({(dir_ / "LOGBOOKS").string()}), 0);
  expect_table(slurp(dir_ / "LOGBOOKS.DBF"), 1, 0, 0, 0);
}

TEST_F(DbfConvertTest, WildcardConvertsEveryDayOfTheYearInTheCurrentFolder) {
  for (const char* n : {"20240101.frq", "20240215.FRQ", "20231231.frq", "20240301.dat", "2024.txt"})
    put(n, day_bytes({{1, 20000}}));
  fs::create_directory(dir_ / "20240401.FRQ");  // a folder is not a day file
  fs::current_path(dir_);
  // SetUp reset the DOS layer while another folder was current, so it is reset again after the
  // change.
  dos::dos_reset();
  EXPECT_EQ(run({"2024*"}), 0);
  EXPECT_EQ(console_, "");
  // Two tables are all that is added. The 2023 file fails the pattern, .dat and .txt are not day
  // files, and the folder named like one gets no table.
  std::set<std::string> want{"20240101.frq", "20240215.FRQ", "20231231.frq", "20240301.dat",
                             "2024.txt",     "20240401.FRQ", "20240101.DBF", "20240215.DBF"};
  EXPECT_EQ(names_in(dir_), want);
  expect_table(slurp(dir_ / "20240215.DBF"), 1, 24, 2, 15);
}

TEST_F(DbfConvertTest, OutputFolderWithAndWithoutTrailingSeparator) {
  put("d/20240131.frq", day_bytes({{1, 20000}, {2, 20001}}));
  for (const char* out : {"out1", "out2/"}) {
    // Creating a folder that exists does nothing, so the second pass may repeat both lines.
    fs::create_directory(dir_ / "out1");
    fs::create_directory(dir_ / "out2");
    EXPECT_EQ(run({(dir_ / "d/2024*").string(), (dir_ / out).string()}), 0) << out;
    expect_table(slurp(dir_ / out / "20240131.DBF"), 2, 24, 1, 31);
  }
  EXPECT_FALSE(fs::exists(dir_ / "d/20240131.DBF"));
}

TEST_F(DbfConvertTest, DosDrivesAndAnotherExtension) {
  put("c/LOG/D/20240131.frq", day_bytes({{1, 20000}}));
  fs::create_directory(dir_ / "a");
  pc::PlatformConfig cfg = savedConfig_;
  cfg.drives = {pc::DriveConfig{'A', (dir_ / "a").string(), true, false},
                pc::DriveConfig{'C', (dir_ / "c").string(), false, false}};
  pc::platform_config_set(cfg);
  dos::dos_reset();
  // A: names a drive without a directory, and the table lands in the folder configured for that
  // drive.
  EXPECT_EQ(run({"C:\\LOG\\D\\20240131.xyz", "A:"}), 0);
  EXPECT_EQ(console_, "");
  expect_table(slurp(dir_ / "a/20240131.DBF"), 1, 24, 1, 31);
}

TEST_F(DbfConvertTest, ExistingTableIsReplaced) {
  put("20240131.frq", day_bytes({{1, 20000}}));
  // The old file is longer than the new table's 97 + 15 + 1 = 113 bytes, so a tail left from it
  // would fail the size check.
  put("20240131.DBF", std::string(5000, 'x'));
  EXPECT_EQ(run({(dir_ / "20240131").string()}), 0);
  expect_table(slurp(dir_ / "20240131.DBF"), 1, 24, 1, 31);
}

// Neither a pattern without a match nor a folder that does not exist counts as an error: the
// status is 0 and nothing is printed.
TEST_F(DbfConvertTest, NoMatchPrintsAndWritesNothing) {
  put("20230101.frq", day_bytes({{1, 20000}}));
  std::set<std::string> before = names_in(dir_);
  for (std::string arg : {(dir_ / "2024*").string(), (dir_ / "nofolder/2024*").string()}) {
    EXPECT_EQ(run({arg}), 0);
    EXPECT_EQ(console_, "");
    EXPECT_EQ(names_in(dir_), before);
  }
}

// Only one or two arguments are accepted; none or three give status 2 and the usage text.
TEST_F(DbfConvertTest, WrongArgumentCountPrintsUsage) {
  const std::string usage = cp866::to_utf8(
      "Программа преобразования .FRQ файлов регистрации частоты\nв файлы формата DBase (.DBF).\n"
      "Запуск:\n TIRVAEXP.EXE  [имя .FRQ файла [имя выходного каталога]].\n"
      "Имя файла можно задавать с помощью шаблона (* или ?).\n"
      "Имя выходного каталога можно не задавать\n"_cp);
  EXPECT_EQ(run({}), 2);
  EXPECT_EQ(console_, usage);
  EXPECT_EQ(run({"a", "b", "c"}), 2);
  EXPECT_EQ(console_, usage);
}

TEST_F(DbfConvertTest, OutputThatCannotBeCreatedEndsTheRun) {
  for (const char* n : {"20240101.frq", "20240102.frq", "20240103.frq"}) put(n, day_bytes({{1, 20000}}));
  fs::create_directories(dir_ / "out/20240102.DBF");  // a folder where the table would go
  int rc = run({(dir_ / "2024*").string(), (dir_ / "out").string()});
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(console_, msg("Не могу создать файл %s.\n"_cp, (dir_ / "out/20240102.DBF").string()));
  // The files are taken in the order of their names: the first table is complete, the second stops
  // the run, and the third is not begun.
  expect_table(slurp(dir_ / "out/20240101.DBF"), 1, 24, 1, 1);
  EXPECT_FALSE(fs::exists(dir_ / "out/20240103.DBF"));
}

// The output folder is not created for the user; the first table that cannot be made there ends
// the run.
TEST_F(DbfConvertTest, MissingOutputFolder) {
  put("20240101.frq", day_bytes({{1, 20000}}));
  EXPECT_EQ(run({(dir_ / "2024*").string(), (dir_ / "absent").string()}), 1);
  EXPECT_EQ(console_, msg("Не могу создать файл %s.\n"_cp, (dir_ / "absent/20240101.DBF").string()));
}

TEST_F(DbfConvertTest, FullDeviceFailsTheHeaderAndEndsTheRun) {
  for (const char* n : {"20240101.frq", "20240102.frq", "20240103.frq"}) put(n, day_bytes({{1, 20000}}));
  fs::create_directory(dir_ / "out");
  // /dev/full can be opened, but a write to it fails for lack of space. Creation therefore
  // succeeds and the write error is reported, not the create error.
  fs::create_symlink("/dev/full", dir_ / "out/20240102.DBF");
  EXPECT_EQ(run({(dir_ / "2024*").string(), (dir_ / "out").string()}), 1);
  EXPECT_EQ(console_, msg("Ошибка записи в файл %s.\n"_cp, (dir_ / "out/20240102.DBF").string()));
  expect_table(slurp(dir_ / "out/20240101.DBF"), 1, 24, 1, 1);
  EXPECT_FALSE(fs::exists(dir_ / "out/20240103.DBF"));
}

// A file-size limit stands in for a disk that fills while the rows are written.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ kills the process. Ignored, it lets the write past the limit fail with an
    // error the program can handle, so this comes before the limit is set.
    oldSig_ = signal(SIGXFSZ, SIG_IGN);
    rlimit l = old_;
    // Only the soft limit is lowered; with the hard one left alone the destructor may raise it
    // again without privileges.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSig_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSig_;
};

TEST_F(DbfConvertTest, FailedRowWriteClosesTheTableAndGoesOn) {
  struct Case {
    uint32_t rowsThatFit, extraBytes, lengthAfter;
  };
  // A limit inside a row leaves room for the end byte there; one at a row boundary does
  // not. The first write fails, or a later one.
  const Case cases[] = {{1000, 7, 97 + 15 * 1000 + 1}, {1000, 0, 97 + 15 * 1000}, {70000, 7, 97 + 15 * 70000 + 1}};
  for (const Case& c : cases) {
    const uint32_t rowsThatFit = c.rowsThatFit;
    // The 4000 rows beyond the limit make the write fail. The second day's three rows need only
    // 143 bytes and fit under every limit used here.
    put("20240101.frq", day_bytes(dense(rowsThatFit + 4000)));
    put("20240102.frq", day_bytes(dense(3)));
    fs::path out = dir_ / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    int rc;
    {
      // The limit holds for the run alone. Left in force, it would also cut short the day files
      // the next case writes.
      FileSizeLimit limit(97 + 15 * rowsThatFit + c.extraBytes);
      rc = run({(dir_ / "2024*").string(), out.string()});
    }
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(console_, msg("Ошибка записи в файл %s.\n"_cp, (out / "20240101.DBF").string()));
    std::string t = slurp(out / "20240101.DBF");
    ASSERT_EQ(t.size(), c.lengthAfter) << c.extraBytes;
    // The header counts the rows that are whole in the table, 1000 in the first case, not the 5000
    // of the day file.
    EXPECT_EQ(u32_at(t, 4), rowsThatFit);
    EXPECT_EQ(t.substr(97 + 15 * (rowsThatFit - 1), 15), expected_row(dense(rowsThatFit).back()));
    if (c.extraBytes) { EXPECT_EQ(uint8_t(t.back()), 0x1A); }
    expect_table(slurp(out / "20240102.DBF"), 3, 24, 1, 2);
  }
}

}  // namespace
