/*
 * Appends and replaces small day files in a fresh temporary folder, then reads the raw bytes back,
 * so the six-byte record layout is checked without going through the record decoder. Folder and
 * date key together select the file, which lets the tests plant damaged files, FIFOs or plain
 * files under the expected name before the call. An append returns the number of whole records
 * written or -1, while a replace returns 0 on success.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/pc/mux/server_fixture.h"
#include "tsr/record/day_file.h"

namespace {

// A file that cannot be opened gives an empty vector, so a missing file and an empty one look
// alike here.
std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(DayFile, NameAsTirvamgrBuildsIt) {
  EXPECT_EQ(tsr::day_file_path("/x/D", tsr::date_key(1997, 10, 25)), "/x/D/19971025.frq");
  EXPECT_EQ(tsr::day_file_path("D", tsr::date_key(2024, 1, 5)), "D/20240105.frq");
}

TEST(DayFile, AppendCreatesTheFolderAndWritesLittleEndianRecords) {
  TempDir dir;
  std::string d = dir.path() + "/D";
  const FreqRecord recs[] = {{0x00012345, 20000}, {1573039, PERIOD_NO_VOLTAGE}};
  ASSERT_EQ(tsr::day_file_append(d, tsr::date_key(2024, 2, 29), recs, 2), 2);
  // The tick comes first in four bytes and the period follows in two, both low byte first:
  // 0x00012345 becomes 45 23 01 00 and 20000 (0x4E20) becomes 20 4E. The second record holds the
  // last tick of a day, 1573039 = 0x001800AF, and the FFFFh that marks a voltage loss.
  EXPECT_EQ(slurp(d + "/20240229.frq"),
            (std::vector<uint8_t>{0x45, 0x23, 0x01, 0x00, 0x20, 0x4E, 0xAF, 0x00, 0x18, 0x00, 0xFF, 0xFF}));
  ASSERT_EQ(tsr::day_file_append(d, tsr::date_key(2024, 2, 29), recs, 1), 1);
  EXPECT_EQ(slurp(d + "/20240229.frq").size(), 18u);
}

TEST(DayFile, TrailingPieceOfARecordIsCutBeforeAppending) {
  TempDir dir;
  std::string d = dir.path() + "/D";
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  // Two whole records and one byte of a third, as a recorder killed mid-write leaves them.
  std::vector<uint8_t> old = {1, 0, 0, 0, 0x20, 0x4E, 2, 0, 0, 0, 0x21, 0x4E, 0x77};
  spit(d + "/20240101.frq", old);
  const FreqRecord rec{3, 20002};
  ASSERT_EQ(tsr::day_file_append(d, tsr::date_key(2024, 1, 1), &rec, 1), 1);
  // The cut goes back to a multiple of six: 13 bytes keep 12, and the new record starts at offset
  // 12. Left in place, the byte 0x77 would shift the fields of the records after it.
  std::vector<uint8_t> expect(old.begin(), old.begin() + 12);
  expect.insert(expect.end(), {3, 0, 0, 0, 0x22, 0x4E});
  EXPECT_EQ(slurp(d + "/20240101.frq"), expect);
}

// A disk with room for part of a record: none is written, and errno names the full disk
// even though no call failed.
TEST(DayFile, ADiskThatTakesNoWholeRecordSaysItIsFull) {
  TempDir dir;
  std::string d = dir.path() + "/D";
  const FreqRecord recs[] = {{1, 20000}, {2, 20001}};
  ASSERT_EQ(tsr::day_file_append(d, tsr::date_key(2024, 1, 1), recs, 1), 1);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process; ignored,
  // it leaves the test running.
  sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // The file already holds 6 bytes, so 4 more fit. A write of two records (12 bytes) then comes
  // back short instead of failing.
  small.rlim_cur = 6 + 4;
  setrlimit(RLIMIT_FSIZE, &small);
  errno = 0;
  long n = tsr::day_file_append(d, tsr::date_key(2024, 1, 1), recs, 2);
  // Saved before the limit and the signal are restored, since those calls may change errno.
  int e = errno;
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(e, ENOSPC);
  // The 4 bytes that did fit must be gone again, leaving the one earlier record.
  EXPECT_EQ(slurp(d + "/20240101.frq").size(), 6u);
}

TEST(DayFile, UnwritableFolderReportsFailure) {
  TempDir dir;
  std::string notADir = dir.path() + "/D";
  // A plain file where the folder should be makes the append fail even for root, which a folder
  // without write permission would not.
  spit(notADir, {1});
  const FreqRecord rec{3, 20002};
  EXPECT_EQ(tsr::day_file_append(notADir, tsr::date_key(2024, 1, 1), &rec, 1), -1);
}

// A FIFO in a day file's place: no wait for a reader, and nothing written into it for one.
TEST(DayFile, AFifoInTheDayFilesPlaceIsRefused) {
  TempDir dir;
  std::string fifo = tsr::day_file_path(dir.path(), tsr::date_key(2024, 1, 1));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const FreqRecord rec{3, 20002};
  EXPECT_EQ(tsr::day_file_append(dir.path(), tsr::date_key(2024, 1, 1), &rec, 1), -1) << "no reader";
  // Opening for reading with O_NONBLOCK succeeds without a writer. With this reader present a
  // writer's open could succeed too, so the second append has to refuse the FIFO for its type.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(tsr::day_file_append(dir.path(), tsr::date_key(2024, 1, 1), &rec, 1), -1) << "a reader";
  char b;
  // Zero means end of file: the FIFO is empty and no writer holds it open. A writer left open
  // would give -1 with EAGAIN instead.
  EXPECT_EQ(read(reader, &b, 1), 0) << "bytes went into the FIFO";
  close(reader);
}

TEST(DayFile, ReplaceWritesTheWholeFileAnew) {
  TempDir dir;
  std::string d = dir.path() + "/D";
  const FreqRecord a[] = {{1, 20000}, {2, 20001}, {3, 20002}};
  ASSERT_EQ(tsr::day_file_replace(d, tsr::date_key(2024, 1, 1), a, 3), 0);
  // One record over three: bytes left from the longer file would show up in the comparison.
  ASSERT_EQ(tsr::day_file_replace(d, tsr::date_key(2024, 1, 1), a, 1), 0);
  EXPECT_EQ(slurp(d + "/20240101.frq"), (std::vector<uint8_t>{1, 0, 0, 0, 0x20, 0x4E}));
  struct stat st {};
  // The temporary name beside the day file must not outlive a successful replace.
  EXPECT_NE(stat((d + "/20240101.frq.tmp").c_str(), &st), 0);
}

}  // namespace
