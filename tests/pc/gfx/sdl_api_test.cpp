// SDL loaded at run time: every function from the library the program would link, or
// nothing at all from a library that is missing or is not SDL.
#include <gtest/gtest.h>

#include "pc/gfx/sdl_api.h"

namespace {

using gfx::SdlApi;

TEST(SdlApi, TheSystemsSdlGivesEveryFunctionTheLinkerWould) {
  SdlApi api;
  ASSERT_EQ(gfx::sdl_api_load(gfx::SDL_LIBRARY, &api), gfx::SDL_API_OK);
#define TIRVA_SDL_SAME(name) EXPECT_EQ(api.name, &SDL_##name) << "SDL_" #name;
  TIRVA_SDL_FUNCTIONS(TIRVA_SDL_SAME)
#undef TIRVA_SDL_SAME
  const SdlApi* shared = gfx::sdl_api();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, gfx::sdl_api());
  EXPECT_EQ(shared->Init, &SDL_Init);
}

TEST(SdlApi, AMissingOrForeignLibraryGivesNothing) {
  struct Case {
    const char* library;
    int result;
  };
  const Case cases[] = {
      {"libSDL2-2.0-not-installed.so.0", gfx::SDL_API_MISSING},
      {"/nonexistent/libSDL2-2.0.so.0", gfx::SDL_API_MISSING},
      {"libz.so.1", gfx::SDL_API_INCOMPLETE},  // loads, but has no SDL in it
  };
  for (const Case& c : cases) {
    SdlApi api;
    EXPECT_EQ(gfx::sdl_api_load(c.library, &api), c.result) << c.library;
#define TIRVA_SDL_EMPTY(name) EXPECT_EQ(api.name, nullptr) << c.library << ": SDL_" #name;
    TIRVA_SDL_FUNCTIONS(TIRVA_SDL_EMPTY)
#undef TIRVA_SDL_EMPTY
  }
}

}  // namespace
