// The screen as an indexed PNG file with the sixteen-colour palette.
#include <png.h>

#include <cstdio>

#include "pc/gfx/gfx_state.h"

namespace gfx {

int gfx_save_png(const char* hostPath) {
  FILE* f = std::fopen(hostPath, "wb");
  if (!f) return GFX_ERROR;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return GFX_ERROR;
  }
  // libpng reports failures by longjmp; nothing with a destructor lives in this frame.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return GFX_ERROR;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = palette_rgb(uint8_t(i));
    pal[i] = png_color{c.r, c.g, c.b};
  }
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < HEIGHT; ++y) png_write_row(png, g_gfx.pixels[y]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  bool ok = std::fclose(f) == 0;
  return ok ? GFX_OK : GFX_ERROR;
}

}  // namespace gfx
