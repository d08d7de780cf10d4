// The SDL window that shows the framebuffer, scaled by a whole factor, and feeds the keys.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "pc/font8x8.h"
#include "pc/gfx/gfx_state.h"
#include "pc/gfx/sdl_api.h"
#include "pc/gfx/sdl_keys.h"
#include "pc/gfx/x_errors.h"
#include "pc/gfx/x_probe.h"

namespace gfx {

namespace {

constexpr uint32_t SERVICE_INTERVAL_MS = 40;
constexpr int TITLE_BAR_ALLOWANCE = 40;  // window decorations are not part of the usable area

struct WindowState {
  const SdlApi* sdl = nullptr;  // loaded at the first window
  bool sdlUp = false;
  bool offscreen = false;
  SDL_Window* window = nullptr;
  SDL_Surface* frame = nullptr;  // 640 x 480, 32 bits, converted from the palette indices
  int scale = 1;
  uint32_t lastService = 0;
  SdlKeyState keys;
};
WindowState g_win;

const SdlApi& sdl() { return *g_win.sdl; }

// Drivers that draw where no person sees them: used only when asked for by name.
constexpr const char* UNSEEN_DRIVERS[] = {"offscreen", "dummy", "evdev"};

bool unseen_driver(const char* name) {
  for (const char* unseen : UNSEEN_DRIVERS)
    if (strcasecmp(name, unseen) == 0) return true;
  return false;
}

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Without a socket to find, the Wayland client library prints an error of its own.
bool wayland_reachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return env_set("WAYLAND_SOCKET") || env_set("XDG_RUNTIME_DIR") || (display && display[0] == '/');
}

// An X server that takes the connection and never answers holds Xlib for ever: one that
// has not answered by the deadline counts as no X server.
bool x_silent() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && x_display_answers(display) == XAnswer::Silent;
}

// The drivers SDL may try when the user named none: only those that show a window.
std::string visible_drivers() {
  std::string list;
  const bool xSilent = x_silent();
  for (int i = 0; i < sdl().GetNumVideoDrivers(); ++i) {
    const char* name = sdl().GetVideoDriver(i);
    if (!name || unseen_driver(name)) continue;
    if (strcasecmp(name, "wayland") == 0 && !wayland_reachable()) continue;
    if (strcasecmp(name, "x11") == 0 && xSilent) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// SDL falls back to an invisible driver when no display answers; that counts as no display.
bool init_video() {
  install_x_error_handler();
  // The window surface drawn by the CPU: the accelerated one makes SDL replace the window
  // it has just shown with a new one, which the desktop shows as a second window opening.
  sdl().SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // SDL would take SIGINT and SIGTERM for a close request, which nothing sees while it
  // waits for a display: they end the program as they end any other.
  sdl().SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
  if (!env_set("SDL_VIDEODRIVER")) {
    std::string drivers = visible_drivers();
    if (drivers.empty()) return false;
    sdl().SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  }
  return sdl().Init(SDL_INIT_VIDEO) == 0;
}

int fitting_scale() {
  SDL_Rect usable{};
  if (sdl().GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0) return 1;
  int s = std::min(usable.w / WIDTH, (usable.h - TITLE_BAR_ALLOWANCE) / HEIGHT);
  return std::max(1, s);
}

void handle_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      gfx_queue_key(0x011B);  // the close button acts as Esc
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED) g_gfx.dirty = true;
      break;
    default: sdl_key_event(e, &g_win.keys); break;
  }
}

}  // namespace

int gfx_open_window(const char* title) {
  gfx_close();
  gfx_reset();
  if (!pc::font8x8()) return GFX_ERROR;
  g_win.sdl = sdl_api();
  if (!g_win.sdl) return GFX_ERROR;  // no SDL on this system: no display either
  if (!init_video()) return GFX_ERROR;
  g_win.sdlUp = true;
  g_win.scale = fitting_scale();
  g_win.window = sdl().CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH * g_win.scale,
                                    HEIGHT * g_win.scale, SDL_WINDOW_SHOWN);
  g_win.frame = sdl().CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!g_win.window || !g_win.frame) {
    gfx_close();
    return GFX_ERROR;
  }
  sdl().StartTextInput();
  gfx_present();
  return GFX_OK;
}

int gfx_open_offscreen() {
  gfx_close();
  gfx_reset();
  if (!pc::font8x8()) return GFX_ERROR;
  g_win.offscreen = true;
  return GFX_OK;
}

void gfx_close() {
  if (g_win.frame) sdl().FreeSurface(g_win.frame);
  if (g_win.window) sdl().DestroyWindow(g_win.window);
  if (g_win.sdlUp) sdl().Quit();  // all of SDL, so its D-Bus and X connections are given back too
  g_win = WindowState{};
}

bool gfx_has_window() { return g_win.window != nullptr; }

void gfx_present() {
  if (!g_win.window || !g_gfx.dirty) return;
  g_gfx.dirty = false;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = palette_rgb(uint8_t(i));
    colours[i] = sdl().MapRGB(g_win.frame->format, c.r, c.g, c.b);
  }
  auto* base = static_cast<uint8_t*>(g_win.frame->pixels);
  for (int y = 0; y < HEIGHT; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + y * g_win.frame->pitch);
    for (int x = 0; x < WIDTH; ++x) row[x] = colours[g_gfx.pixels[y][x] & 15];
  }
  SDL_Surface* target = sdl().GetWindowSurface(g_win.window);
  if (!target) return;
  SDL_Rect dst{0, 0, WIDTH * g_win.scale, HEIGHT * g_win.scale};
  if (g_win.scale == 1)
    sdl().UpperBlit(g_win.frame, nullptr, target, &dst);
  else
    sdl().UpperBlitScaled(g_win.frame, nullptr, target, &dst);
  sdl().UpdateWindowSurface(g_win.window);
}

void window_pump(int waitMs) {
  if (!g_win.window) return;
  gfx_present();
  SDL_Event e;
  if (waitMs > 0 && g_gfx.keyCount == 0 && sdl().WaitEventTimeout(&e, waitMs)) handle_event(e);
  while (sdl().PollEvent(&e)) handle_event(e);
  g_win.lastService = sdl().GetTicks();
}

void gfx_service() {
  if (!g_win.window) return;
  if (sdl().GetTicks() - g_win.lastService < SERVICE_INTERVAL_MS) return;
  window_pump(0);
}

}  // namespace gfx
