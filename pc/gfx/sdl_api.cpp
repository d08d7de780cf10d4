#include "pc/gfx/sdl_api.h"

#include <dlfcn.h>

namespace gfx {

namespace {

struct Loaded {
  bool tried = false;
  int result = SDL_API_MISSING;
  SdlApi api;
};
Loaded g_sdl;

}  // namespace

int sdl_api_load(const char* library, SdlApi* api) {
  // RTLD_LOCAL: SDL's symbols stay out of the program's namespace; the libraries it
  // loads itself later (video back ends) find their own dependencies.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return SDL_API_MISSING;
  SdlApi found;
#define TIRVA_SDL_RESOLVE(name)                                                     \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, "SDL_" #name)); \
  if (!found.name) {                                                                \
    dlclose(handle);                                                                \
    return SDL_API_INCOMPLETE;                                                      \
  }
  TIRVA_SDL_FUNCTIONS(TIRVA_SDL_RESOLVE)
#undef TIRVA_SDL_RESOLVE
  *api = found;
  return SDL_API_OK;
}

const SdlApi* sdl_api() {
  if (!g_sdl.tried) {
    g_sdl.tried = true;
    g_sdl.result = sdl_api_load(SDL_LIBRARY, &g_sdl.api);
  }
  return g_sdl.result == SDL_API_OK ? &g_sdl.api : nullptr;
}

}  // namespace gfx
