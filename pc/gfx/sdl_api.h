// The SDL functions the window uses, reached through the system's libSDL2 loaded at the
// first window: a program that only draws off screen never maps SDL and the fifty
// libraries it pulls in. SDL's headers give the types; nothing links against it.
#pragma once

#include <SDL.h>

namespace gfx {

// The functions, by SDL's own names without the prefix (SDL_BlitSurface and
// SDL_BlitScaled are macros over UpperBlit and UpperBlitScaled).
#define TIRVA_SDL_FUNCTIONS(X)  \
  X(GetNumVideoDrivers)         \
  X(GetVideoDriver)             \
  X(SetHintWithPriority)        \
  X(Init)                       \
  X(Quit)                       \
  X(GetDisplayUsableBounds)     \
  X(CreateWindow)               \
  X(DestroyWindow)              \
  X(GetWindowSurface)           \
  X(UpdateWindowSurface)        \
  X(CreateRGBSurfaceWithFormat) \
  X(FreeSurface)                \
  X(MapRGB)                     \
  X(UpperBlit)                  \
  X(UpperBlitScaled)            \
  X(StartTextInput)             \
  X(WaitEventTimeout)           \
  X(PollEvent)                  \
  X(GetTicks)

struct SdlApi {
#define TIRVA_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  TIRVA_SDL_FUNCTIONS(TIRVA_SDL_POINTER)
#undef TIRVA_SDL_POINTER
};

// The library SDL 2 installs under its stable name.
constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

enum : int { SDL_API_OK = 0, SDL_API_MISSING = -1, SDL_API_INCOMPLETE = -2 };

// Loads the library and fills *api with every function; SDL_API_MISSING when it cannot
// be loaded, SDL_API_INCOMPLETE when a function is not in it (the library is let go and
// *api stays empty). A library that was loaded stays loaded for the life of the program.
int sdl_api_load(const char* library, SdlApi* api);

// The system's SDL, loaded at the first call; nullptr when it is missing or broken
// (the same as no display). Later calls give the same answer without trying again.
const SdlApi* sdl_api();

}  // namespace gfx
