// Open, create, read, write, seek, length, delete, rename and their DOS error codes.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dos_fixture.h"

namespace {

// Gives each test its own C:\D\DATA.BIN of ten bytes. Each byte is the digit of its own offset, so
// the text that comes back also shows where a read began.
class FileIo : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    make_dir("c/D");
    make_file("c/D/DATA.BIN", "0123456789");
  }
};

TEST_F(FileIo, ErrorCodesTellFileFromPath) {
  struct Case {
    const char* path;
    uint8_t access;
    uint16_t err;
  };
  // A missing last component is a missing file, while a missing folder or drive before it is a
  // missing path. The access value 0x03 fails although the file is there, and an empty path counts
  // as a path error.
  const Case cases[] = {
      {"C:\\D\\MISSING.BIN", dos::OPEN_READ, dos::ERR_FILE_NOT_FOUND},
      {"C:\\NODIR\\DATA.BIN", dos::OPEN_READ, dos::ERR_PATH_NOT_FOUND},
      {"C:\\D\\DATA.BIN\\X", dos::OPEN_READ, dos::ERR_PATH_NOT_FOUND},  // a file is no folder
      {"C:\\D", dos::OPEN_READ, dos::ERR_ACCESS_DENIED},                // a folder is no file
      {"Q:\\X", dos::OPEN_READ, dos::ERR_PATH_NOT_FOUND},
      {"C:\\D\\DATA.BIN", 0x03, dos::ERR_INVALID_ACCESS},
      {"", dos::OPEN_READ, dos::ERR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::dos_open(c.path, c.access), -1) << c.path;
    // The error is read straight after the failing call, before another DOS call can replace it.
    EXPECT_EQ(dos::dos_error(), c.err) << c.path;
  }
  EXPECT_EQ(dos::dos_close(42), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_INVALID_HANDLE);
  char b;
  EXPECT_EQ(dos::dos_read(99, &b, 1), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_INVALID_HANDLE);
}

TEST_F(FileIo, ReadsSeeksAndKnowsTheLength) {
  int h = dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READ | dos::SHARE_DENY_NONE);
  // Handles below 5 are the standard ones DOS opens in advance, so a file gets 5 or higher.
  ASSERT_GE(h, 5);
  char buf[16] = {};
  EXPECT_EQ(dos::dos_read(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(dos::dos_file_length(h), 10);
  // The offset is signed and added to the length: 10 - 3 = 7.
  EXPECT_EQ(dos::dos_seek(h, -3, dos::SEEK_FROM_END), 7);
  // Only bytes 7 to 9 are left, so a request for 16 returns 3. A short count is how the end of the
  // file shows, not an error.
  EXPECT_EQ(dos::dos_read(h, buf, 16), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(dos::dos_read(h, buf, 16), 0);  // at the end
  // The reads left the position at 10, and 10 - 2 = 8.
  EXPECT_EQ(dos::dos_seek(h, -2, dos::SEEK_FROM_CURRENT), 8);
  // 10 - 11 = -1 lies before the start, so the seek fails and must leave the old position 8 in
  // place, which the zero seek below reads back.
  EXPECT_EQ(dos::dos_seek(h, -11, dos::SEEK_FROM_END), -1);  // before the start
  EXPECT_EQ(dos::dos_error(), dos::ERR_NEGATIVE_SEEK);
  EXPECT_EQ(dos::dos_seek(h, 0, dos::SEEK_FROM_CURRENT), 8);  // the position stayed
  // Seeking past the end is allowed; a read from there returns 0 bytes and no error.
  EXPECT_EQ(dos::dos_seek(h, 100, dos::SEEK_FROM_START), 100);
  EXPECT_EQ(dos::dos_read(h, buf, 6), 0);
  EXPECT_EQ(dos::dos_write(h, "x", 1), -1);  // opened for reading
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  EXPECT_FALSE(dos::dos_is_device(h));
  EXPECT_EQ(dos::dos_close(h), 0);
  // The first close gave the handle up, so closing it again fails.
  EXPECT_EQ(dos::dos_close(h), -1);
}

TEST_F(FileIo, CreateTruncatesAndKeepsTheGivenCase) {
  int h = dos::dos_create("C:\\D\\data.bin", dos::ATTR_ARCHIVE);  // the existing file, any case
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::dos_file_length(h), 0);
  EXPECT_EQ(dos::dos_write(h, "abc", 3), 3);
  EXPECT_EQ(dos::dos_close(h), 0);
  // The bytes landed under the old spelling DATA.BIN: a match that ignores case reuses the
  // existing host file and does not make a second one called data.bin.
  EXPECT_EQ(read_host("c/D/DATA.BIN"), "abc");

  // No file matches here, so the new host file takes the spelling exactly as given.
  h = dos::dos_create("C:\\D\\New.Dbf", 0);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::dos_write(h, "hello", 5), 5);
  // The write left the position at 5; without going back to 0 the read would find nothing.
  EXPECT_EQ(dos::dos_seek(h, 0, dos::SEEK_FROM_START), 0);
  char buf[8];
  EXPECT_EQ(dos::dos_read(h, buf, 8), 5);  // a created file is open for reading too
  EXPECT_EQ(dos::dos_close(h), 0);
  EXPECT_EQ(read_host("c/D/New.Dbf"), "hello");

  EXPECT_EQ(dos::dos_create("C:\\NODIR\\X.DBF", 0), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
  EXPECT_EQ(dos::dos_create("C:\\D", 0), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  // A wildcard cannot name a file to create. Only the failure is checked here, not its code.
  EXPECT_EQ(dos::dos_create("C:\\D\\*.DBF", 0), -1);
}

// The attribute binds later calls: opening for writing, creating over the file and deleting it
// fail, while opening for reading still works.
TEST_F(FileIo, ReadOnlyAttributeDeniesWriting) {
  int h = dos::dos_create("C:\\D\\RO.TXT", dos::ATTR_READONLY);
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::dos_write(h, "k", 1), 1);  // the creating handle may write
  dos::dos_close(h);
  EXPECT_EQ(dos::dos_open("C:\\D\\RO.TXT", dos::OPEN_READWRITE), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  EXPECT_EQ(dos::dos_create("C:\\D\\RO.TXT", 0), -1);
  EXPECT_EQ(dos::dos_delete("C:\\D\\RO.TXT"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  h = dos::dos_open("C:\\D\\RO.TXT", dos::OPEN_READ);
  EXPECT_GE(h, 5);
  dos::dos_close(h);
}

TEST_F(FileIo, WritingNothingSetsTheLength) {
  int h = dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READWRITE);
  ASSERT_GE(h, 5);
  dos::dos_seek(h, 4, dos::SEEK_FROM_START);
  // A write of zero bytes sets the end of the file at the current position. With the position at
  // 4, the ten bytes are cut to "0123".
  EXPECT_EQ(dos::dos_write(h, "", 0), 0);
  EXPECT_EQ(dos::dos_file_length(h), 4);
  dos::dos_close(h);
  EXPECT_EQ(read_host("c/D/DATA.BIN"), "0123");
}

TEST_F(FileIo, HandlesStartAtFiveAndReuseTheLowest) {
  int a = dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READ);
  int b = dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READ);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
  dos::dos_close(a);
  // Handle 6 is still open, so the freed 5 is the lowest gap and is given out before 7.
  EXPECT_EQ(dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READ), 5);
  EXPECT_TRUE(dos::dos_is_device(1));
}

TEST_F(FileIo, DeleteAndRename) {
  EXPECT_EQ(dos::dos_rename("C:\\D\\DATA.BIN", "C:\\D\\MOVED.BIN"), 0);
  EXPECT_EQ(read_host("c/D/MOVED.BIN"), "0123456789");
  make_file("c/D/OTHER.BIN", "o");
  // Rename never replaces an existing file. MOVED.BIN has to survive this refusal, because the
  // steps below still use it.
  EXPECT_EQ(dos::dos_rename("C:\\D\\MOVED.BIN", "C:\\D\\OTHER.BIN"), -1);  // the target exists
  EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED);
  EXPECT_EQ(dos::dos_rename("C:\\D\\NONE.BIN", "C:\\D\\X.BIN"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_FILE_NOT_FOUND);
  // The source exists, so the failure comes from the differing drives: a rename does not copy from
  // C: to A:.
  EXPECT_EQ(dos::dos_rename("C:\\D\\MOVED.BIN", "A:\\MOVED.BIN"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_NOT_SAME_DEVICE);
  EXPECT_EQ(dos::dos_delete("C:\\D\\MOVED.BIN"), 0);
  EXPECT_EQ(dos::dos_delete("C:\\D\\MOVED.BIN"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(dos::dos_delete("C:\\NODIR\\MOVED.BIN"), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_PATH_NOT_FOUND);
}

// The two opens are checked against each other in both directions: what the second wants to do
// against what the first denies, and what the second denies against what the first already does.
// Compatibility mode goes with itself but not with SHARE_DENY_NONE.
TEST_F(FileIo, SharingModesAmongOwnHandles) {
  struct Case {
    uint8_t first, second;
    bool allowed;
  };
  const Case cases[] = {
      {dos::OPEN_READ | dos::SHARE_DENY_NONE, dos::OPEN_READWRITE | dos::SHARE_DENY_NONE, true},
      {dos::OPEN_READ | dos::SHARE_DENY_WRITE, dos::OPEN_READ | dos::SHARE_DENY_NONE, true},
      {dos::OPEN_READ | dos::SHARE_DENY_WRITE, dos::OPEN_READWRITE | dos::SHARE_DENY_NONE, false},
      {dos::OPEN_READWRITE | dos::SHARE_DENY_NONE, dos::OPEN_READ | dos::SHARE_DENY_WRITE, false},
      {dos::OPEN_READ | dos::SHARE_DENY_ALL, dos::OPEN_READ | dos::SHARE_DENY_NONE, false},
      {dos::OPEN_READ | dos::SHARE_COMPAT, dos::OPEN_READ | dos::SHARE_COMPAT, true},
      {dos::OPEN_READ | dos::SHARE_COMPAT, dos::OPEN_READ | dos::SHARE_DENY_NONE, false},
  };
  for (const Case& c : cases) {
    int a = dos::dos_open("C:\\D\\DATA.BIN", c.first);
    ASSERT_GE(a, 5);
    // The first handle stays open during this call; the outcome depends on that overlap.
    int b = dos::dos_open("C:\\D\\DATA.BIN", c.second);
    EXPECT_EQ(b >= 5, c.allowed) << int(c.first) << " then " << int(c.second);
    if (b < 0)
      EXPECT_EQ(dos::dos_error(), dos::ERR_SHARING_VIOLATION);
    else
      dos::dos_close(b);
    dos::dos_close(a);
  }
}

// Create has to check sharing before it truncates. The other order would return the same error but
// leave the reader with an empty file, which is why the contents are compared as well.
TEST_F(FileIo, CreateRefusedBySharingLeavesTheFileWhole) {
  int reader = dos::dos_open("C:\\D\\DATA.BIN", dos::OPEN_READ | dos::SHARE_DENY_WRITE);
  ASSERT_GE(reader, 5);
  EXPECT_EQ(dos::dos_create("C:\\D\\DATA.BIN", 0), -1);
  EXPECT_EQ(dos::dos_error(), dos::ERR_SHARING_VIOLATION);
  EXPECT_EQ(read_host("c/D/DATA.BIN"), "0123456789");
  char buf[10];
  EXPECT_EQ(dos::dos_read(reader, buf, 10), 10);
  dos::dos_close(reader);
  int h = dos::dos_create("C:\\D\\DATA.BIN", 0);  // once it is closed, create truncates
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos::dos_file_length(h), 0);
  dos::dos_close(h);
}

TEST_F(FileIo, FullDiskGivesAShortWriteWithoutError) {
  pc::PlatformConfig cfg = cfg_;
  // Maps F: to the host folder /dev, so that F:\FULL reaches /dev/full, where Linux answers each
  // write with "no space left".
  cfg.drives.push_back({'F', "/dev", false, false});
  configure(cfg);
  int h = dos::dos_open("F:\\FULL", dos::OPEN_WRITE);
  if (h < 0) GTEST_SKIP() << "no /dev/full";
  // Static, so the handler can count without capturing anything; it is reset below because it
  // outlives a single run of the test.
  static int calls;
  calls = 0;
  dos::dos_set_crit_handler([](const dos::CritError&) {
    ++calls;
    return int(dos::CRIT_FAIL);
  });
  EXPECT_EQ(dos::dos_write(h, "abc", 3), 0);  // CF clear, AX < CX
  EXPECT_EQ(calls, 0);                        // a full disk is no critical error
  dos::dos_close(h);
}

// A FIFO, a socket or a device where a file is expected: refused at once, never waited
// for, and not among the normal files a search lists; a device still takes bytes.
TEST_F(FileIo, EntriesThatAreNoFilesAreRefusedWithoutWaiting) {
  // Opening a FIFO normally blocks until the other end is opened, and nothing here does that, so a
  // plain blocking open would hang the test.
  ASSERT_EQ(mkfifo(host("c/D/PIPE.FRQ").c_str(), 0644), 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string sock = host("c/D/SOCK.FRQ");
  // sun_path is a small fixed array. The strict comparison leaves room for the terminating zero,
  // which the zeroed structure supplies since copy adds none.
  ASSERT_LT(sock.size(), sizeof a.sun_path);
  sock.copy(a.sun_path, sock.size());
  int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(sfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The name made by bind stays in the folder after the descriptor is closed, and only that name
  // is needed.
  close(sfd);
  // A symbolic link puts a character device in the folder without the rights that mknod would
  // need.
  ASSERT_EQ(symlink("/dev/zero", host("c/D/ZERO.FRQ").c_str()), 0);

  struct Case {
    const char* path;
    uint8_t access;
    bool opens;
  };
  const Case cases[] = {
      {"C:\\D\\PIPE.FRQ", dos::OPEN_READ, false},      {"C:\\D\\PIPE.FRQ", dos::OPEN_WRITE, false},
      {"C:\\D\\PIPE.FRQ", dos::OPEN_READWRITE, false}, {"C:\\D\\SOCK.FRQ", dos::OPEN_READ, false},
      {"C:\\D\\SOCK.FRQ", dos::OPEN_WRITE, false},     {"C:\\D\\ZERO.FRQ", dos::OPEN_READ, false},
      {"C:\\D\\ZERO.FRQ", dos::OPEN_WRITE, true},
  };
  for (const Case& c : cases) {
    int h = dos::dos_open(c.path, c.access);
    EXPECT_EQ(h >= 0, c.opens) << c.path << " access " << int(c.access);
    if (h >= 0) {
      // /dev/zero accepts and discards what is written, so the full count of 3 comes back.
      EXPECT_EQ(dos::dos_write(h, "abc", 3), 3);
      dos::dos_close(h);
    } else {
      EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED) << c.path;
    }
  }
  for (const char* path : {"C:\\D\\PIPE.FRQ", "C:\\D\\SOCK.FRQ"}) {
    EXPECT_EQ(dos::dos_create(path, 0), -1) << path;
    EXPECT_EQ(dos::dos_error(), dos::ERR_ACCESS_DENIED) << path;
  }

  std::set<std::string> normal, all;
  dos::FindData fd;
  // The casts give both pairs the same type, without which the element type of the braced list
  // could not be deduced.
  for (auto [attr, names] : {std::pair{uint16_t(0), &normal}, std::pair{uint16_t(0x27), &all}}) {
    // A failed search leaves its set empty, which the comparisons below then report.
    if (dos::dos_find_first("C:\\D\\*.*", attr, &fd) != 0) continue;
    // The first find has already filled fd, so its name is stored before the next one is asked
    // for.
    do names->insert(fd.name);
    while (dos::dos_find_next(&fd) == 0);
  }
  EXPECT_EQ(normal, (std::set<std::string>{"DATA.BIN"}));
  EXPECT_EQ(all, (std::set<std::string>{"DATA.BIN", "PIPE.FRQ", "SOCK.FRQ", "ZERO.FRQ"}));
}

}  // namespace
