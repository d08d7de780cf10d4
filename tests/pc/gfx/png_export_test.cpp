// The headless export: an indexed PNG that reads back as the framebuffer.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/gfx.h"

using namespace gfx;

TEST(PngExport, ReadsBackPixelForPixel) {
  ASSERT_EQ(gfx_open_offscreen(), GFX_OK);
  // Steps of 5 and 3 leave black gaps, and row 0 alone already runs through all 16 colours, so a
  // shifted row or a wrong palette entry shows up.
  for (int y = 0; y < HEIGHT; y += 3)
    for (int x = 0; x < WIDTH; x += 5) put_pixel(x, y, uint8_t((x / 5 + y) % 16));
  std::string path = ::testing::TempDir() + "gfx_export.png";
  ASSERT_EQ(gfx_save_png(path.c_str()), GFX_OK);

  png_image img{};
  // libpng wants the version set and the rest zeroed before the read begins; that call then fills
  // in width and height.
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  ASSERT_EQ(img.width, unsigned(WIDTH));
  ASSERT_EQ(img.height, unsigned(HEIGHT));
  // The format has to be chosen before PNG_IMAGE_SIZE, which computes the buffer from it. RGB
  // makes libpng expand the palette to 3 bytes per pixel.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  // The stride of 0 above means tightly packed rows, so pixel i starts at byte 3 * i.
  for (int i = 0; i < WIDTH * HEIGHT; ++i) {
    const Rgb& c = palette_rgb(gfx_pixels()[i]);
    ASSERT_EQ(rgb[3 * i], c.r) << i;
    ASSERT_EQ(rgb[3 * i + 1], c.g) << i;
    ASSERT_EQ(rgb[3 * i + 2], c.b) << i;
  }
  std::remove(path.c_str());
  // A file that cannot be created is reported as GFX_ERROR.
  EXPECT_EQ(gfx_save_png("/nonexistent-dir/x.png"), GFX_ERROR);
  gfx_close();
}
