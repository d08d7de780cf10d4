/*
 * Writes small day files into a temporary directory and reads them back through the reader, one
 * record at a time or a block at a time. Each record is six bytes, so a fixture only needs a path
 * and a byte string to set up lengths that end inside a record. The fixture resets the dos layer
 * around each test and owns the reader. The tests then check counts, order, position after a seek,
 * ownership of an attached handle, and that a failed read returns -1 where the end returns 0.
 */
#include "common/day_file_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace {

using namespace dos;

// Four bytes of ticks and two of period, both lowest byte first, written byte by byte so the
// result doesn't depend on the host's byte order.
std::string record_bytes(uint32_t ticks, uint16_t period) {
  std::string b(6, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(ticks >> (8 * i));
  b[4] = char(period);
  b[5] = char(period >> 8);
  return b;
}

// Records whose fields come from their index, so any lost or doubled one shows.
std::string numbered_records(uint32_t n) {
  std::string s;
  // The period wraps at 16 bits: record 9362 holds 65534 and record 9363 holds 5. Expected values
  // need the same cast.
  for (uint32_t i = 0; i < n; ++i) s += record_bytes(i * 3 + 1, uint16_t(i * 7));
  return s;
}

class DayFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/dayreaderXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    dos_reset();
    reader_ = std::make_unique<DayFileReader>();
  }
  void TearDown() override {
    // This also runs after tests that closed the reader themselves or never opened a file, so a
    // repeated close has to be harmless.
    day_reader_close(reader_.get());
    dos_reset();
    std::filesystem::remove_all(dir_);
  }
  std::string put(const std::string& name, const std::string& bytes, bool append = false) {
    std::string p = dir_ + "/" + name;
    // The stream is a temporary, so the bytes are flushed and the file is closed before the path
    // is returned.
    std::ofstream(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
    return p;
  }
  // An end and an error both stop the loop, so callers compare the number of records they got.
  std::vector<FreqRecord> read_all_one_by_one() {
    std::vector<FreqRecord> v;
    FreqRecord r;
    while (day_reader_next(reader_.get(), &r) == 1) v.push_back(r);
    return v;
  }
  std::string dir_;
  std::unique_ptr<DayFileReader> reader_;
};

TEST_F(DayFileReaderTest, WholeRecordsOnlyWhateverTheLength) {
  struct Case {
    uint32_t bytes;
    size_t records;
  };
  const uint32_t block = DayFileReader::BLOCK_BYTES;
  const Case cases[] = {{0, 0},
                        {5, 0},
                        {6, 1},
                        {13, 2},
                        {block, block / 6},
                        {block + 6, block / 6 + 1},
                        {2 * block + 11, 2 * (block / 6) + 1}};
  for (const Case& c : cases) {
    // One record more than fits is built and then cut. For 13 bytes that is 18 bytes cut to 13:
    // two whole records and one stray byte, which must not be counted.
    std::string data = numbered_records(c.bytes / 6 + 1).substr(0, c.bytes);
    std::string p = put("20240101.frq", data);
    ASSERT_EQ(day_reader_open(reader_.get(), p.c_str(), OPEN_READ), 0);
    EXPECT_EQ(day_reader_record_count(reader_.get()), int64_t(c.records));
    std::vector<FreqRecord> got = read_all_one_by_one();
    ASSERT_EQ(got.size(), c.records) << c.bytes;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(uint32_t(got[i].ticks), i * 3 + 1) << c.bytes << " record " << i;
      ASSERT_EQ(uint16_t(got[i].periodUs), uint16_t(i * 7)) << c.bytes << " record " << i;
    }
    EXPECT_EQ(day_reader_close(reader_.get()), 0);
  }
}

TEST_F(DayFileReaderTest, BlocksHandOutEveryRecordInOrder) {
  const uint32_t n = DayFileReader::BLOCK_RECORDS * 2 + 17;
  std::string p = put("20240101.frq", numbered_records(n) + "xyz");
  ASSERT_EQ(day_reader_open(reader_.get(), p.c_str(), OPEN_READ), 0);
  uint32_t seen = 0;
  const uint8_t* recs = nullptr;
  int32_t got;
  while ((got = day_reader_next_block(reader_.get(), &recs)) > 0) {
    for (int32_t i = 0; i < got; ++i, ++seen) {
      FreqRecord r = freq_record_from_bytes(recs + 6 * i);
      ASSERT_EQ(uint32_t(r.ticks), seen * 3 + 1);
    }
  }
  // The loop leaves on 0 and on -1 alike; this check tells a clean end from a failed read. The
  // three bytes "xyz" are too few for a record and add nothing to the count.
  EXPECT_EQ(got, 0);
  EXPECT_EQ(seen, n);
  EXPECT_EQ(reader_->nextIndex, n);
}

TEST_F(DayFileReaderTest, RecordCompletedByTheWriterIsPickedUp) {
  std::string rec = record_bytes(500, 20000), next = record_bytes(600, 19990);
  // The second record is cut after three of its four tick bytes, as a reader may find it while the
  // file is still growing.
  std::string p = put("20240101.frq", record_bytes(400, 20010) + rec.substr(0, 3));
  ASSERT_EQ(day_reader_open(reader_.get(), p.c_str(), OPEN_READ | SHARE_DENY_NONE), 0);
  EXPECT_EQ(read_all_one_by_one().size(), 1u);
  put("20240101.frq", rec.substr(3) + next, true);
  // The reader has already met the end once. It must join the three early bytes with the three new
  // ones, giving ticks 500, and then go on to the record behind them.
  std::vector<FreqRecord> more = read_all_one_by_one();
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(uint32_t(more[0].ticks), 500u);
  EXPECT_EQ(uint16_t(more[0].periodUs), 20000);
  EXPECT_EQ(uint32_t(more[1].ticks), 600u);
}

TEST_F(DayFileReaderTest, SeekToARecord) {
  std::string p = put("20240101.frq", numbered_records(100));
  ASSERT_EQ(day_reader_open(reader_.get(), p.c_str(), OPEN_READ), 0);
  FreqRecord r;
  // The order goes to the last record, back to the first and then to the middle, so seeks in both
  // directions are covered. Record 42 holds ticks 127 and leaves nextIndex at 43.
  for (uint32_t k : {99u, 0u, 42u}) {
    ASSERT_EQ(day_reader_seek_record(reader_.get(), k), 0);
    ASSERT_EQ(day_reader_next(reader_.get(), &r), 1);
    EXPECT_EQ(uint32_t(r.ticks), k * 3 + 1);
    EXPECT_EQ(reader_->nextIndex, k + 1);
  }
  // The position just behind the last record is a valid target; reading there reports the end, not
  // an error.
  ASSERT_EQ(day_reader_seek_record(reader_.get(), 100), 0);
  EXPECT_EQ(day_reader_next(reader_.get(), &r), 0);
}

TEST_F(DayFileReaderTest, MissingFileFails) {
  EXPECT_EQ(day_reader_open(reader_.get(), (dir_ + "/19990101.frq").c_str(), OPEN_READ), -1);
  EXPECT_EQ(dos_error(), ERR_FILE_NOT_FOUND);
}

TEST_F(DayFileReaderTest, AttachedHandleStaysWithItsOwner) {
  std::string p = put("20240101.frq", numbered_records(3));
  int h = dos_open(p.c_str(), OPEN_READ);
  ASSERT_GE(h, 0);
  day_reader_attach(reader_.get(), h);
  EXPECT_EQ(read_all_one_by_one().size(), 3u);
  EXPECT_EQ(day_reader_close(reader_.get()), 0);
  EXPECT_EQ(dos_close(h), 0);  // still open: the reader did not close it
}

TEST_F(DayFileReaderTest, ReadErrorIsNotTheEnd) {
  std::string p = put("20240101.frq", numbered_records(3));
  int h = dos_open(p.c_str(), OPEN_WRITE);  // a handle that cannot read
  ASSERT_GE(h, 0);
  day_reader_attach(reader_.get(), h);
  FreqRecord r;
  EXPECT_EQ(day_reader_next(reader_.get(), &r), -1);
  const uint8_t* recs;
  EXPECT_EQ(day_reader_next_block(reader_.get(), &recs), -1);
  dos_close(h);
}

}  // namespace
