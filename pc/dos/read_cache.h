// Per-handle read cache for small reads: one block of the file, refilled when a read
// leaves it. A block that ended at the end of the file is never trusted past its end,
// so bytes appended by another writer are read from the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace dos {

struct ReadCache {
  static constexpr uint32_t BLOCK = 64 * 1024;
  static constexpr uint32_t SMALL_READ = 16 * 1024;  // larger reads go straight to the file

  std::unique_ptr<uint8_t[]> buf;
  int64_t start = 0;
  uint32_t valid = 0;

  // Copies [pos, pos+n) when it lies wholly inside the cached bytes.
  bool serve(int64_t pos, void* dst, uint32_t n) const {
    if (pos < start || pos + n > start + valid) return false;
    std::memcpy(dst, buf.get() + (pos - start), n);
    return true;
  }
  // Reads the block for a read of n bytes at pos; -1 with errno on a host error.
  int refill(int fd, int64_t pos, uint32_t n);
  void invalidate() { valid = 0; }
};

}  // namespace dos
