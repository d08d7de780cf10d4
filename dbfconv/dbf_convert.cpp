#include "dbfconv/dbf_convert.h"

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
// the conversion near the speed of a plain copy.
constexpr uint32_t OUT_ROWS = 4 * DayFileReader::BLOCK_RECORDS;

struct ConvertBuffers {
  DayFileReader reader;
  uint8_t rows[OUT_ROWS * DBF_RECORD_SIZE + DBF_ROWS_SLACK];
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

// End byte after the last whole row and the header with the final count. After a
// failed write the file may end inside a row: the end byte goes at the row boundary
// and the file is cut there.
bool finish_table(int out, DbfDate date, uint32_t count, bool afterFailure) {
  bool ok = true;
  if (afterFailure) ok = seek_to(out, DBF_HEADER_SIZE + uint64_t(count) * DBF_RECORD_SIZE);
  const uint8_t end = DBF_END_OF_FILE;
  ok = ok && write_exact(out, &end, 1);
  if (ok && afterFailure) ok = dos_write(out, &end, 0) == 0;
  uint8_t header[DBF_HEADER_SIZE];
  dbf_header(header, date, count);
  // The count is worth correcting even when the end byte did not fit.
  bool headerOk = seek_to(out, 0) && write_exact(out, header, DBF_HEADER_SIZE);
  return ok && headerOk;
}

FileOutcome convert_file(const std::string& inPath, const std::string& outPath, DbfDate date,
                         ConvertBuffers& b) {
  if (day_reader_open(&b.reader, inPath.c_str(), OPEN_READ | SHARE_COMPAT) != 0) {
    dbf_message(DbfMessage::CannotOpen, inPath);
    return FileOutcome::Fatal;
  }
  int out = dos_create(outPath.c_str(), 0);
  if (out < 0) {
    day_reader_close(&b.reader);
    dbf_message(DbfMessage::CannotCreate, outPath);
    return FileOutcome::Fatal;
  }
  uint8_t header[DBF_HEADER_SIZE];
  dbf_header(header, date, 0);
  if (!write_exact(out, header, DBF_HEADER_SIZE)) {
    dbf_message(DbfMessage::WriteError, outPath);
    dos_close(out);
    day_reader_close(&b.reader);
    return FileOutcome::Fatal;
  }

  uint32_t count = 0, pending = 0;  // rows in the file, rows waiting in the buffer
  bool readFailed = false, writeFailed = false, atEnd = false;
  while (!atEnd && !writeFailed) {
    while (pending + DayFileReader::BLOCK_RECORDS <= OUT_ROWS) {
      const uint8_t* recs = nullptr;
      int32_t n = day_reader_next_block(&b.reader, &recs);
      if (n <= 0) {
        readFailed = n < 0;
        atEnd = true;
        break;
      }
      dbf_format_rows(recs, uint32_t(n), b.rows + pending * DBF_RECORD_SIZE);
      pending += uint32_t(n);
    }
    if (pending == 0) break;
    uint32_t bytes = pending * DBF_RECORD_SIZE;
    int32_t written = dos_write(out, b.rows, bytes);
    if (written == int32_t(bytes)) {
      count += pending;
    } else {
      if (written > 0) count += uint32_t(written) / DBF_RECORD_SIZE;
      writeFailed = true;
    }
    pending = 0;
  }
  if (writeFailed) dbf_message(DbfMessage::WriteError, outPath);
  bool closedWell = finish_table(out, date, count, writeFailed);
  day_reader_close(&b.reader);
  closedWell = dos_close(out) == 0 && closedWell;
  if (!closedWell && !writeFailed) {
    dbf_message(DbfMessage::WriteError, outPath);
    writeFailed = true;
  }
  if (writeFailed) return FileOutcome::WriteFailed;
  return readFailed ? FileOutcome::ReadFailed : FileOutcome::Done;
}

}  // namespace

int dbf_convert_day_files(const std::string& input, const std::string* outputDir,
                          bool outputSpellable) {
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
