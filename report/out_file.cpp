/*
 * Collects output in memory and passes it to the DOS layer in large pieces. A failed write is
 * remembered in the OutFile, so out_put returns nothing and out_publish reports it. Publishing and
 * discarding both reset the handle, which makes a later out_discard harmless.
 */
#include "report/out_file.h"

#include "pc/dos.h"

namespace {

constexpr size_t FLUSH_BYTES = 1 << 16;

void flush(OutFile* f) {
  if (f->buf.empty() || f->failed) return;
  // A full disk takes fewer bytes.
  if (dos::dos_write(f->handle, f->buf.data(), uint32_t(f->buf.size())) != int32_t(f->buf.size())) f->failed = true;
  f->buf.clear();
}

}  // namespace

int out_open(OutFile* f, const std::string& dosPath) {
  *f = OutFile{};
  f->handle = dos::dos_create_unpublished(dosPath.c_str());
  f->buf.reserve(FLUSH_BYTES * 2);
  return f->handle < 0 ? -1 : 0;
}

void out_put(OutFile* f, std::string_view s) {
  f->buf.append(s);
  if (f->buf.size() >= FLUSH_BYTES) flush(f);
}

int out_publish(OutFile* f) {
  if (f->handle < 0) return -1;
  flush(f);
  // After a failed write the file is closed without being published.
  const bool ok = !f->failed && dos::dos_publish(f->handle) == 0;
  const bool closed = dos::dos_close(f->handle) == 0;
  f->handle = -1;
  return ok && closed ? 0 : -1;
}

void out_discard(OutFile* f) {
  if (f->handle >= 0) dos::dos_close(f->handle);
  f->handle = -1;
}
