#include "pc/font8x8.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/platform_config.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A font whose glyph g has every row equal to g (so a glyph names its own index).
Bytes glyph_rows(int glyphs) {
  Bytes b;
  for (int g = 0; g < glyphs; ++g)
    for (int r = 0; r < 8; ++r) b.push_back(uint8_t(g));
  return b;
}

void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// PSF1 with a table that lists glyphs in reverse: glyph g holds the screen character of byte 255 - g.
Bytes psf1_reversed() {
  Bytes b = {0x36, 0x04, 0x02, 8};
  Bytes rows = glyph_rows(256);
  b.insert(b.end(), rows.begin(), rows.end());
  const char32_t BOX = 0x2554, YA = 0x044F;  // ╔ (C9h), я (EFh)
  for (int g = 0; g < 256; ++g) {
    const int byte = 255 - g;
    if (byte == 0xC9)
      put16(b, uint16_t(BOX));
    else if (byte == 0xEF) {
      put16(b, 0xFFFE);  // a sequence only: must not count
      put16(b, uint16_t(YA));
    } else if (byte < 0x80 && byte >= 0x20)
      put16(b, uint16_t(byte));
    put16(b, 0xFFFF);
  }
  return b;
}

TEST(Font8x8, Psf1UnicodeTablePicksTheGlyphOfEachByte) {
  Bytes f = psf1_reversed();
  uint8_t out[pc::FONT8X8_BYTES];
  ASSERT_EQ(pc::font8x8_parse_psf(f.data(), f.size(), out), pc::FONT_OK);
  EXPECT_EQ(out['A' * 8], 255 - 'A');
  EXPECT_EQ(out['A' * 8 + 7], 255 - 'A');
  EXPECT_EQ(out[0xC9 * 8], 255 - 0xC9);
  EXPECT_EQ(out[0xEF * 8], 0xEF);  // only in a sequence: own position
  EXPECT_EQ(out[0x05 * 8], 0x05);  // not in the table: own position
}

TEST(Font8x8, Psf2WithUtf8Table) {
  Bytes b;
  put32(b, 0x864AB572u);
  put32(b, 0);    // version
  put32(b, 32);   // header size
  put32(b, 1);    // has a table
  put32(b, 257);  // glyphs
  put32(b, 8);    // bytes per glyph
  put32(b, 8);    // height
  put32(b, 8);    // width
  Bytes rows = glyph_rows(257);
  for (auto& r : rows) r = uint8_t(r ^ 0x5A);
  b.insert(b.end(), rows.begin(), rows.end());
  for (int g = 0; g < 257; ++g) {
    if (g == 3) {  // Ж (86h) in UTF-8
      b.push_back(0xD0);
      b.push_back(0x96);
    }
    b.push_back(0xFF);
  }
  uint8_t out[pc::FONT8X8_BYTES];
  ASSERT_EQ(pc::font8x8_parse_psf(b.data(), b.size(), out), pc::FONT_OK);
  EXPECT_EQ(out[0x86 * 8], 3 ^ 0x5A);
  EXPECT_EQ(out[0x41 * 8], 0x41 ^ 0x5A);
}

TEST(Font8x8, RejectsWhatIsNotAn8x8Font) {
  uint8_t out[pc::FONT8X8_BYTES];
  Bytes notPsf = {'P', 'K', 3, 4, 0, 0};
  EXPECT_EQ(pc::font8x8_parse_psf(notPsf.data(), notPsf.size(), out), pc::FONT_NOT_PSF);
  Bytes tall = {0x36, 0x04, 0x00, 16};
  tall.resize(4 + 256 * 16);
  EXPECT_EQ(pc::font8x8_parse_psf(tall.data(), tall.size(), out), pc::FONT_NOT_8X8);
  Bytes cut = {0x36, 0x04, 0x00, 8};
  cut.resize(4 + 100 * 8);
  EXPECT_EQ(pc::font8x8_parse_psf(cut.data(), cut.size(), out), pc::FONT_TRUNCATED);
  EXPECT_EQ(pc::font8x8_parse_psf(nullptr, 0, out), pc::FONT_NOT_PSF);
}

TEST(Font8x8, MissingFileNamesThePackage) {
  pc::PlatformConfig cfg = pc::platform_config();
  cfg.fontPath = "/nonexistent/Cyr_a8x8.psf.gz";
  pc::platform_config_set(cfg);
  pc::font8x8_reset();
  EXPECT_EQ(pc::font8x8(), nullptr);
  EXPECT_NE(pc::font8x8_error().find("console-data"), std::string::npos);
  EXPECT_NE(pc::font8x8_error().find("/nonexistent/Cyr_a8x8.psf.gz"), std::string::npos);
  EXPECT_EQ(bios::video_font8x8()[8 * 'A'], 0);  // a blank table, never null
  pc::platform_config_reload();
  pc::font8x8_reset();
}

TEST(Font8x8, WhatIsNoFileIsRefusedWithoutWaiting) {
  char dir[] = "/tmp/font8x8XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string fifo = std::string(dir) + "/font.psf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  uint8_t table[pc::FONT8X8_BYTES];
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string(dir)})
    EXPECT_EQ(pc::font8x8_load_file(path, table), pc::FONT_UNREADABLE) << path;
  unlink(fifo.c_str());
  rmdir(dir);
}

TEST(Font8x8, ConsoleDataFontHoldsCodePage866) {
  const std::string path = pc::platform_config().fontPath;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << path << " not installed";
  }
  pc::font8x8_reset();
  const uint8_t* t = pc::font8x8();
  ASSERT_NE(t, nullptr) << pc::font8x8_error();
  EXPECT_TRUE(pc::font8x8_error().empty());
  auto glyph = [&](int b) { return Bytes(t + b * 8, t + b * 8 + 8); };
  // The full block is solid, the blank is empty, the capital О (8Eh) differs from the digit 0.
  EXPECT_EQ(glyph(0xDB), Bytes(8, 0xFF));
  EXPECT_EQ(glyph(0x20), Bytes(8, 0x00));
  EXPECT_NE(glyph(0x8E), glyph('0'));
  EXPECT_NE(glyph(0x8E), Bytes(8, 0x00));
  // The left half block (DDh) fills the left four columns only.
  for (uint8_t row : glyph(0xDD)) EXPECT_EQ(row, 0xF0);
  EXPECT_EQ(bios::video_font8x8(), t);
}

}  // namespace
