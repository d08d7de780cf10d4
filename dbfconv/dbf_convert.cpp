#include "dbfconv/dbf_convert.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "common/day_file_reader.h"
#include "dbfconv/dbf_console.h"
#include "dbfconv/dbf_path.h"
#include "dbfconv/dbf_rows.h"
#include "dbfconv/dbf_table.h"
#include "pc/cp866.h"
#include "pc/dos.h"

namespace {

using namespace dos;

// Rows go out in writes of several read blocks: fewer, larger writes are what keeps
// the conversion near the speed of a plain copy. The header goes out with the first rows
// and the end byte with the last, so a small table is one write.
constexpr uint32_t OUT_ROWS = 4 * DayFileReader::BLOCK_RECORDS;

struct ConvertBuffers {
  DayFileReader reader;
  uint8_t out[DBF_HEADER_SIZE + OUT_ROWS * DBF_RECORD_SIZE + 1 + DBF_ROWS_SLACK];
  uint8_t* rows() { return out + DBF_HEADER_SIZE; }
};

enum class FileOutcome { Done, ReadFailed, WriteFailed, Fatal };

// Directory text + a found name (code page 866) + extension, in the directory's terms.
std::string compose(const std::string& dir, std::string_view base, const char* ext) {
  std::string name(base);
  if (dir.starts_with('/')) name = cp866::to_utf8(name);
  return dir + name + ext;
}

bool write_exact(int h, const void* p, uint32_t n) { return dos_write(h, p, n) == int32_t(n); }

bool seek_to(int h, uint64_t pos) {
  if (dos_seek(h, 0, SEEK_FROM_START) < 0) return false;
  while (pos > 0) {
    int32_t step = pos > 0x40000000u ? 0x40000000 : int32_t(pos);
    if (dos_seek(h, step, SEEK_FROM_CURRENT) < 0) return false;
    pos -= uint64_t(step);
  }
  return true;
}

// The header with the final count and, unless it went with the last rows, the end byte
// after the last whole row. After a failed write the file may end inside a row: the end
// byte goes at the row boundary and the file is cut there.
bool finish_table(int out, DbfDate date, uint32_t count, bool afterFailure, bool endWritten) {
  bool ok = true;
  if (!endWritten) {
    if (afterFailure) ok = seek_to(out, DBF_HEADER_SIZE + uint64_t(count) * DBF_RECORD_SIZE);
    const uint8_t end = DBF_END_OF_FILE;
    ok = ok && write_exact(out, &end, 1);
    if (ok && afterFailure) ok = dos_write(out, &end, 0) == 0;
  }
  uint8_t header[DBF_HEADER_SIZE];
  dbf_header(header, date, count);
  // The count is worth correcting even when the end byte did not fit.
  bool headerOk = seek_to(out, 0) && write_exact(out, header, DBF_HEADER_SIZE);
  return ok && headerOk;
}

// Fills the row buffer from the day file; false at the end of the records (or a read error).
bool fill_rows(ConvertBuffers& b, uint32_t* pending, bool* readFailed) {
  while (*pending + DayFileReader::BLOCK_RECORDS <= OUT_ROWS) {
    const uint8_t* recs = nullptr;
    int32_t n = day_reader_next_block(&b.reader, &recs);
    if (n <= 0) {
      *readFailed = n < 0;
      return false;
    }
    dbf_format_rows(recs, uint32_t(n), b.rows() + *pending * DBF_RECORD_SIZE);
    *pending += uint32_t(n);
  }
  return true;
}

struct TableWrite {
  uint32_t count = 0;        // rows in the file
  bool headerFinal = false;  // the header went out with the final count
  bool endWritten = false;
  bool failed = false;
};

// Writes the rows of the buffer, with the header before them on the first write and the
// end byte after them at the end. False when the header itself could not be written.
bool write_rows(int out, ConvertBuffers& b, uint32_t pending, bool first, bool atEnd, DbfDate date, TableWrite* t) {
  uint8_t* from = first ? b.out : b.rows();
  uint32_t lead = first ? DBF_HEADER_SIZE : 0, rowBytes = pending * DBF_RECORD_SIZE;
  if (first) dbf_header(b.out, date, atEnd ? pending : 0);
  if (atEnd) b.rows()[rowBytes] = DBF_END_OF_FILE;
  uint32_t bytes = lead + rowBytes + (atEnd ? 1 : 0);
  int32_t written = dos_write(out, from, bytes);
  if (written == int32_t(bytes)) {
    t->count += pending;
    t->headerFinal = first && atEnd;
    t->endWritten = atEnd;
    return true;
  }
  if (written < int32_t(lead)) return false;
  t->failed = true;
  if (written > 0) t->count += std::min(pending, uint32_t(written - int32_t(lead)) / DBF_RECORD_SIZE);
  return true;
}

FileOutcome convert_file(const std::string& inPath, const std::string& outPath, DbfDate date, ConvertBuffers& b) {
  if (day_reader_open(&b.reader, inPath.c_str(), OPEN_READ | SHARE_COMPAT) != 0) {
    dbf_message(DbfMessage::CannotOpen, inPath);
    return FileOutcome::Fatal;
  }
  // Written whole before it takes the table's name: an interrupted run leaves the table
  // that was there.
  int out = dos_create_unpublished(outPath.c_str());
  if (out < 0) {
    day_reader_close(&b.reader);
    dbf_message(DbfMessage::CannotCreate, outPath);
    return FileOutcome::Fatal;
  }
  TableWrite t;
  bool readFailed = false, atEnd = false, first = true;
  while (!atEnd && !t.failed) {
    uint32_t pending = 0;
    atEnd = !fill_rows(b, &pending, &readFailed);
    if (!write_rows(out, b, pending, first, atEnd, date, &t)) {
      dbf_message(DbfMessage::WriteError, outPath);
      dos_close(out);
      day_reader_close(&b.reader);
      return FileOutcome::Fatal;
    }
    first = false;
  }
  if (t.failed) dbf_message(DbfMessage::WriteError, outPath);
  bool closedWell = t.headerFinal || finish_table(out, date, t.count, t.failed, t.endWritten);
  day_reader_close(&b.reader);
  // A table cut by a failed write is still published, closed as well as it could be.
  if (dos_publish(out) != 0) {
    dos_close(out);
    dbf_message(DbfMessage::CannotCreate, outPath);
    return FileOutcome::Fatal;
  }
  closedWell = dos_close(out) == 0 && closedWell;
  if (!closedWell && !t.failed) {
    dbf_message(DbfMessage::WriteError, outPath);
    t.failed = true;
  }
  if (t.failed) return FileOutcome::WriteFailed;
  return readFailed ? FileOutcome::ReadFailed : FileOutcome::Done;
}

}  // namespace

int dbf_convert_day_files(const std::string& input, const std::string* outputDir, bool outputSpellable) {
  const std::string pattern = dbf_input_pattern(input);
  const std::string inDir = dbf_input_dir(input);
  const std::string outDir = outputDir ? dbf_output_dir(*outputDir) : inDir;

  FindData found;
  if (dos_find_first(pattern.c_str(), 0, &found) != 0) return 0;
  auto buffers = std::make_unique<ConvertBuffers>();
  int status = 0;
  do {
    std::string_view base = dbf_base_name(found.name);
    std::string outPath = compose(outDir, base, ".DBF");
    if (!outputSpellable) {
      dbf_message(DbfMessage::CannotCreate, outPath);
      return 1;
    }
    FileOutcome r = convert_file(compose(inDir, base, ".FRQ"), outPath, dbf_date_from_name(base), *buffers);
    if (r == FileOutcome::Fatal) return 1;
    if (r != FileOutcome::Done) status = 1;
  } while (dos_find_next(&found) == 0);
  return status;
}
