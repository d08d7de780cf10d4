// The read cache against a file that another writer appends to, and against own writes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos_fixture.h"

namespace {

class ReadCacheTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/D");
    std::string recs;
    for (int i = 0; i < 20000; ++i) recs += record(i);
    make_file("c/D/DAY.FRQ", recs);
  }
  static std::string record(uint32_t i) {
    char r[6];
    std::memcpy(r, &i, 4);
    uint16_t p = uint16_t(20000 + i % 100);
    std::memcpy(r + 4, &p, 2);
    return std::string(r, 6);
  }
  // The record number stored in the record at index i, read through the handle.
  static int64_t read_record(int h, int64_t i) {
    char r[6];
    if (dos::dos_seek(h, int32_t(i * 6), dos::SEEK_FROM_START) != i * 6) return -1;
    if (dos::dos_read(h, r, 6) != 6) return -1;
    uint32_t v;
    std::memcpy(&v, r, 4);
    return v;
  }
  void append_posix(uint32_t from, uint32_t to) {
    int fd = open(host("c/D/DAY.FRQ").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    std::string more;
    for (uint32_t i = from; i < to; ++i) more += record(i);
    ASSERT_EQ(write(fd, more.data(), more.size()), ssize_t(more.size()));
    close(fd);
  }
};

TEST_F(ReadCacheTest, ScansBothWaysReadTheRightRecords) {
  int h = dos::dos_open("C:\\D\\DAY.FRQ", dos::OPEN_READ | dos::SHARE_DENY_NONE);
  ASSERT_GE(h, 5);
  for (int64_t i = 19999; i >= 0; i -= 7) ASSERT_EQ(read_record(h, i), i);
  for (int64_t i = 0; i < 20000; i += 13) ASSERT_EQ(read_record(h, i), i);
  // Records that straddle a 64 KiB block boundary.
  for (int64_t i = 10921; i <= 10923; ++i) ASSERT_EQ(read_record(h, i), i);
  dos::dos_close(h);
}

TEST_F(ReadCacheTest, AppendsByAnotherWriterAreSeen) {
  int h = dos::dos_open("C:\\D\\DAY.FRQ", dos::OPEN_READ | dos::SHARE_DENY_NONE);
  ASSERT_GE(h, 5);
  ASSERT_EQ(read_record(h, 19999), 19999);  // the block at the end is cached now
  char r[12];
  ASSERT_EQ(dos::dos_seek(h, 19998 * 6, dos::SEEK_FROM_START), 19998 * 6);
  ASSERT_EQ(dos::dos_read(h, r, 12), 12);
  append_posix(20000, 20003);  // the recorder appends with plain writes meanwhile
  EXPECT_EQ(dos::dos_file_length(h), 20003 * 6);
  EXPECT_EQ(read_record(h, 20000), 20000);
  EXPECT_EQ(read_record(h, 20002), 20002);
  EXPECT_EQ(read_record(h, 20003), -1);
  // A read that began before the old end gets the new bytes after it.
  append_posix(20003, 20004);
  ASSERT_EQ(dos::dos_seek(h, 20002 * 6, dos::SEEK_FROM_START), 20002 * 6);
  EXPECT_EQ(dos::dos_read(h, r, 12), 12);
  EXPECT_EQ(dos::dos_seek(h, -6, dos::SEEK_FROM_END), 20003 * 6);
  dos::dos_close(h);
}

TEST_F(ReadCacheTest, OwnWritesAreSeenByEveryHandle) {
  int reader = dos::dos_open("C:\\D\\DAY.FRQ", dos::OPEN_READ | dos::SHARE_DENY_NONE);
  int writer = dos::dos_open("C:\\D\\DAY.FRQ", dos::OPEN_READWRITE | dos::SHARE_DENY_NONE);
  ASSERT_GE(reader, 5);
  ASSERT_GE(writer, 5);
  ASSERT_EQ(read_record(reader, 5), 5);
  ASSERT_EQ(read_record(writer, 5), 5);
  std::string r = record(777);
  ASSERT_EQ(dos::dos_seek(writer, 5 * 6, dos::SEEK_FROM_START), 30);
  ASSERT_EQ(dos::dos_write(writer, r.data(), 6), 6);
  EXPECT_EQ(read_record(writer, 5), 777);
  EXPECT_EQ(read_record(reader, 5), 777);
  dos::dos_close(reader);
  dos::dos_close(writer);
}

TEST_F(ReadCacheTest, LargeReadsAndShortFiles) {
  int h = dos::dos_open("C:\\D\\DAY.FRQ", dos::OPEN_READ);
  ASSERT_GE(h, 5);
  std::vector<char> all(200000);
  EXPECT_EQ(dos::dos_read(h, all.data(), uint32_t(all.size())), 120000);
  EXPECT_EQ(read_record(h, 0), 0);
  dos::dos_close(h);
  make_file("c/D/SHORT.FRQ", std::string(13, 'z'));  // two records and a stray byte
  h = dos::dos_open("C:\\D\\SHORT.FRQ", dos::OPEN_READ);
  char r[6];
  int whole = 0;
  while (dos::dos_read(h, r, 6) == 6) ++whole;
  EXPECT_EQ(whole, 2);
  dos::dos_close(h);
}

}  // namespace
