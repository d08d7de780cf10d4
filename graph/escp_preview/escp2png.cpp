// escp2png IN OUT.png: shows what a dot-matrix print-out of the graph would look like.
// Dots struck once are grey, twice dark grey, three times and more black; pages one
// below the other with a gap.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/program_info.h"
#include "graph/escp_preview/escp_decode.h"

namespace {

// Added below each page, the last one included.
constexpr int PAGE_GAP = 16;

uint8_t ink(int strikes) {
  static const uint8_t shades[] = {255, 160, 80, 0};
  return shades[strikes > 3 ? 3 : strikes];
}

// fread returns 0 both at the end of the file and on an error, so ferror decides between them, and
// must be asked before the file is closed.
bool read_all(const char* path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Expects w * h bytes without padding between rows: the row stride of 0 tells libpng to take the
// rows as tightly packed.
bool write_png(const char* path, int w, int h, const std::vector<uint8_t>& grey) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = unsigned(w);
  img.height = unsigned(h);
  img.format = PNG_FORMAT_GRAY;
  return png_image_write_to_file(&img, path, 0, grey.data(), 0, nullptr) != 0;
}

}  // namespace

constexpr const char* USAGE = "usage: escp2png IN OUT.png\n";

int main(int argc, char** argv) {
  // Comes before the argument count check, since a call for help or version does not have the two
  // file names.
  switch (program_info_arg(argc, argv)) {
    case INFO_HELP: std::fputs(USAGE, stdout); return 0;
    case INFO_VERSION: program_print_version("escp2png"); return 0;
    case INFO_NONE: break;
  }
  if (argc != 3) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::vector<uint8_t> stream;
  if (!read_all(argv[1], &stream)) {
    std::fprintf(stderr, "escp2png: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<EscpPage> pages;
  // Only a warning: the pages completed before the break are still drawn.
  if (escp_decode(stream.data(), stream.size(), &pages) != ESCP_OK)
    std::fprintf(stderr, "escp2png: %s ends inside a printer command\n", argv[1]);
  // The minimum of 1 in both directions gives a stream without pages a white 1 by 1 picture, as
  // PNG has no empty images.
  int w = 1, h = 0;
  for (const EscpPage& p : pages) {
    w = std::max(w, p.width);
    h += p.height + PAGE_GAP;
  }
  h = std::max(h, 1);
  // Starting all white leaves the gaps, and the space to the right of narrower pages, as blank
  // paper.
  std::vector<uint8_t> grey(size_t(w) * size_t(h), 255);
  int top = 0;
  for (const EscpPage& p : pages) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) grey[size_t(top + y) * w + x] = ink(p.at(x, y));
    // Must be the same step as in the height sum above, or rows would fall outside the buffer. Two
    // pages of 792 rows need 1616 rows, the second starting at row 808.
    top += p.height + PAGE_GAP;
  }
  if (!write_png(argv[2], w, h, grey)) {
    std::fprintf(stderr, "escp2png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
