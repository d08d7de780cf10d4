// Read-only file views: what they show, piece by piece, on any thread, and that they stay
// out of the DOS error state and the critical-error hook.
#include "pc/file_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"

namespace {

int g_critCalls = 0;
int counting_handler(const dos::CritError&) {
  ++g_critCalls;
  return dos::CRIT_FAIL;
}

struct Collected {
  std::string bytes;
  std::vector<uint64_t> pieces;
};

void collect(void* ctx, const uint8_t* bytes, uint64_t size) {
  Collected* c = static_cast<Collected*>(ctx);
  c->bytes.append(reinterpret_cast<const char*>(bytes), size);
  c->pieces.push_back(size);
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 4099);
  return s;
}

class FileViewTest : public DosTest {};

TEST_F(FileViewTest, OpensPlainFilesOnly) {
  make_dir("c/d");
  make_dir("c/d/20240117.frq");
  make_file("c/d/20240115.frq", "");
  make_file("c/d/20240116.frq", std::string(13, 'x'));
  struct Case {
    const char* path;
    int result;
    uint64_t size;
  } cases[] = {
      {"C:\\D\\20240115.FRQ", pc::VIEW_OK, 0},         // empty
      {"c:\\d\\20240116.frq", pc::VIEW_OK, 13},        // any case, a part of a record at the end
      {"C:\\D\\20240118.FRQ", pc::VIEW_FAILED, 0},     // missing
      {"C:\\D\\20240117.FRQ", pc::VIEW_FAILED, 0},     // a folder
      {"C:\\NONE\\20240115.FRQ", pc::VIEW_FAILED, 0},  // a missing folder
      {"Q:\\20240115.FRQ", pc::VIEW_FAILED, 0},        // a drive that is not there
  };
  for (const Case& c : cases) {
    pc::FileView v;
    EXPECT_EQ(pc::file_view_open(c.path, &v), c.result) << c.path;
    EXPECT_EQ(v.size, c.size) << c.path;
    EXPECT_EQ(v.fd >= 0, c.result == pc::VIEW_OK) << c.path;
    Collected got;
    EXPECT_EQ(pc::file_view_scan(&v, 6, collect, &got), c.result) << c.path;
    EXPECT_EQ(got.bytes.size(), c.size) << c.path;
    pc::file_view_close(&v);
    pc::file_view_close(&v);
    EXPECT_EQ(v.fd, -1);
  }
}

TEST_F(FileViewTest, PiecesHoldWholeUnitsAndGiveTheFileOnAnyThread) {
  const uint32_t unit = 3;
  const uint64_t piece = 2 * 1024 * 1024 * unit;  // the least multiple of 2 MiB and of the unit
  std::string content = pattern(2 * piece + 13);
  make_file("c/day.frq", content);
  pc::FileView v;
  ASSERT_EQ(pc::file_view_open("C:\\DAY.FRQ", &v), pc::VIEW_OK);
  Collected here, there;
  ASSERT_EQ(pc::file_view_scan(&v, unit, collect, &here), pc::VIEW_OK);
  int rc = -9;
  std::thread worker([&] { rc = pc::file_view_scan(&v, unit, collect, &there); });
  worker.join();
  pc::file_view_close(&v);
  EXPECT_EQ(rc, pc::VIEW_OK);
  EXPECT_TRUE(here.bytes == content);
  EXPECT_TRUE(there.bytes == content);
  ASSERT_EQ(here.pieces.size(), 3u);
  for (size_t i = 0; i + 1 < here.pieces.size(); ++i) EXPECT_EQ(here.pieces[i] % unit, 0u);
  EXPECT_EQ(here.pieces.back(), 13u);
}

TEST_F(FileViewTest, LeavesTheDosErrorAndTheCriticalErrorHookAlone) {
  g_critCalls = 0;
  dos::dos_set_crit_handler(counting_handler);
  ASSERT_LT(dos::dos_open("C:\\MISSING.TXT", dos::OPEN_READ), 0);
  ASSERT_EQ(dos::dos_error(), dos::ERR_FILE_NOT_FOUND);
  dos::ExtError before = dos::dos_ext_error();
  ASSERT_EQ(rmdir(host("a").c_str()), 0);  // drive A: without its medium
  pc::FileView v;
  EXPECT_EQ(pc::file_view_open("A:\\20240115.FRQ", &v), pc::VIEW_FAILED);
  EXPECT_EQ(pc::file_view_open("C:\\NONE\\20240115.FRQ", &v), pc::VIEW_FAILED);
  EXPECT_EQ(pc::file_view_open("Q:\\20240115.FRQ", &v), pc::VIEW_FAILED);
  EXPECT_EQ(g_critCalls, 0);
  EXPECT_EQ(dos::dos_error(), dos::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(dos::dos_ext_error().code, before.code);
  EXPECT_EQ(dos::dos_ext_error().locus, before.locus);
  dos::dos_set_crit_handler(nullptr);
}

// A scan that cuts its own file short, the way another program might meanwhile.
struct Truncating {
  std::string hostPath;
  uint64_t keep;
  bool cut = false;
  uint64_t read = 0;
};

void truncate_then_read(void* ctx, const uint8_t* bytes, uint64_t size) {
  Truncating* t = static_cast<Truncating*>(ctx);
  if (!t->cut) {
    t->cut = true;
    if (truncate(t->hostPath.c_str(), off_t(t->keep)) != 0) return;
  }
  for (uint64_t i = 0; i < size; ++i) t->read += bytes[i] | 1;  // touches the bytes that are gone
}

TEST_F(FileViewTest, AFileCutShortDuringTheScanBreaksItOffAndKeepsWhatIsLeft) {
  std::string content = pattern(3 * 1024 * 1024 + 5);  // two pieces of unit 1
  const uint64_t keeps[] = {0, 4096 * 3 + 6};          // cut inside the first piece
  for (uint64_t keep : keeps) {
    make_file("c/day.frq", content);
    pc::FileView v;
    ASSERT_EQ(pc::file_view_open("C:\\DAY.FRQ", &v), pc::VIEW_OK);
    Truncating t{host("c/day.frq"), keep};
    EXPECT_EQ(pc::file_view_scan(&v, 1, truncate_then_read, &t), pc::VIEW_SHRUNK) << keep;
    EXPECT_TRUE(t.cut);
    EXPECT_LT(t.read, content.size());
    EXPECT_EQ(v.size, keep);
    Collected again;
    EXPECT_EQ(pc::file_view_scan(&v, 1, collect, &again), pc::VIEW_OK) << keep;
    EXPECT_TRUE(again.bytes == content.substr(0, keep)) << keep;
    pc::file_view_close(&v);
  }
}

}  // namespace
