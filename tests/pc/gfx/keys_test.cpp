// The window's keyboard: SDL events in, DOS console bytes out (dummy video driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/gfx.h"

using namespace gfx;

namespace {

// Window tests push hand-made SDL events onto SDL's own queue and then read back the console bytes
// they turn into. The fixture opens a window before each test and closes it afterwards. A whole
// stroke is pushed before anything is read, so key-down, text and key-up are all waiting when the
// first byte is asked for. The table runs one stroke per case, two further tests cover a run of
// strokes and the close button, and the last test uses no window, feeding key words straight into
// the queue.
class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the window opens, because SDL picks its video driver when video starts. The
    // 1 overrides a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(gfx_open_window("tirvaplt"), GFX_OK);
    ASSERT_TRUE(gfx_has_window());
  }
  void TearDown() override { gfx_close(); }

  // The keycode (keysym.sym) stays 0, so the expected bytes have to come from the scancode, the
  // modifiers and any text event.
  static void key(SDL_EventType type, SDL_Scancode sc, uint16_t mod) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  static void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer; the zeroed event supplies the terminator.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  // One key stroke as X11 delivers it: down, the typed text (if any), up.
  static void stroke(SDL_Scancode sc, uint16_t mod, const char* typed = nullptr) {
    key(SDL_KEYDOWN, sc, mod);
    if (typed) text(typed);
    key(SDL_KEYUP, sc, mod);
  }
  // Asks for readiness before each read, so a stroke that yields nothing gives an empty vector.
  static std::vector<int> bytes() {
    std::vector<int> out;
    while (gfx_key_ready()) out.push_back(gfx_read_key());
    return out;
  }
};

struct StrokeCase {
  const char* name;
  SDL_Scancode sc;
  uint16_t mod;
  // Null sends no text event. T without text must still give 't', while Alt+R with "r" must give
  // only its extended pair.
  const char* typed;
  std::vector<int> expect;
};

class KeyStrokes : public WindowKeys, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(KeyStrokes, GiveTheDosBytes) {
  const StrokeCase& c = GetParam();
  stroke(c.sc, c.mod, c.typed);
  EXPECT_EQ(bytes(), c.expect) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyStrokes,
    ::testing::Values(StrokeCase{"Left", SDL_SCANCODE_LEFT, 0, nullptr, {0, 0x4B}},
                      StrokeCase{"Right", SDL_SCANCODE_RIGHT, KMOD_NUM, nullptr, {0, 0x4D}},
                      StrokeCase{"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, nullptr, {0, 0x73}},
                      StrokeCase{"Ctrl+Up", SDL_SCANCODE_UP, KMOD_RCTRL, nullptr, {0, 0x8D}},
                      StrokeCase{"Alt+Right", SDL_SCANCODE_RIGHT, KMOD_LALT, nullptr, {0, 0x9D}},
                      StrokeCase{"Alt+R", SDL_SCANCODE_R, KMOD_LALT, "r", {0, 0x13}},
                      StrokeCase{"Alt+D in Cyrillic", SDL_SCANCODE_D, KMOD_LALT, "в", {0, 0x20}},
                      StrokeCase{"Ctrl+U", SDL_SCANCODE_U, KMOD_LCTRL, nullptr, {0x15}},
                      StrokeCase{"Ctrl+P", SDL_SCANCODE_P, KMOD_LCTRL, nullptr, {0x10}},
                      StrokeCase{"Ctrl+keypad plus", SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, "+", {0, 0x90}},
                      StrokeCase{"Ctrl+keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_LCTRL, "-", {0, 0x8E}},
                      StrokeCase{"keypad plus", SDL_SCANCODE_KP_PLUS, 0, "+", {'+'}},
                      StrokeCase{"Enter", SDL_SCANCODE_RETURN, 0, nullptr, {0x0D}},
                      StrokeCase{"Esc", SDL_SCANCODE_ESCAPE, 0, nullptr, {0x1B}},
                      StrokeCase{"F1", SDL_SCANCODE_F1, 0, nullptr, {0, 0x3B}},
                      StrokeCase{"p", SDL_SCANCODE_P, 0, "p", {'p'}},
                      StrokeCase{"Shift+t", SDL_SCANCODE_T, KMOD_LSHIFT, "T", {'T'}},
                      StrokeCase{"minus", SDL_SCANCODE_MINUS, 0, "-", {'-'}},
                      StrokeCase{"Cyrillic capital", SDL_SCANCODE_Z, KMOD_LSHIFT, "Я", {0x9F}},
                      StrokeCase{"Cyrillic small", SDL_SCANCODE_F, 0, "а", {0xA0}},
                      StrokeCase{"keypad 4 without NumLock", SDL_SCANCODE_KP_4, 0, nullptr, {0, 0x4B}},
                      StrokeCase{"keypad 4 with NumLock", SDL_SCANCODE_KP_4, KMOD_NUM, "4", {'4'}},
                      StrokeCase{"typing key without text", SDL_SCANCODE_T, 0, nullptr, {'t'}},
                      StrokeCase{"modifier alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nullptr, {}}),
    [](const auto& test) {
      std::string n = test.param.name;
      // Test names may hold only letters, digits and underscores: "Ctrl+Left" becomes "Ctrl_Left".
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Ctrl+Left brings no text of its own, so the "t" that follows must not be swallowed as if it
// belonged to it.
TEST_F(WindowKeys, KeysKeepTheirOrderAndTextAfterCtrlIsNotLost) {
  stroke(SDL_SCANCODE_LEFT, KMOD_LCTRL);
  stroke(SDL_SCANCODE_T, 0, "t");
  stroke(SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+");
  EXPECT_EQ(bytes(), (std::vector<int>{0, 0x73, 't', '+'}));
}

TEST_F(WindowKeys, CloseButtonActsAsEsc) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_EQ(bytes(), std::vector<int>{0x1B});
}

TEST(KeyQueue, ExtendedWordsComeAsTwoBytesAndAFullQueueDropsKeys) {
  ASSERT_EQ(gfx_open_offscreen(), GFX_OK);
  // The low byte is the character and the high byte the scan code. 0x4B00 reads as 0, 0x4B and
  // 0x4BE0 as 0xE0, 0x4B, but 0x1970 gives just 0x70, 'p'.
  EXPECT_TRUE(gfx_queue_key(0x4B00));
  EXPECT_TRUE(gfx_queue_key(0x4BE0));  // grey cursor key of an enhanced keyboard
  EXPECT_TRUE(gfx_queue_key(0x1970));
  EXPECT_EQ(gfx_read_key(), 0);
  EXPECT_EQ(gfx_read_key(), 0x4B);
  EXPECT_EQ(gfx_read_key(), 0xE0);
  EXPECT_EQ(gfx_read_key(), 0x4B);
  EXPECT_EQ(gfx_read_key(), 'p');
  EXPECT_FALSE(gfx_key_ready());
  EXPECT_EQ(gfx_read_key(), 0x1B);  // run dry without a window: Esc
  int accepted = 0;
  // Nothing is read here, so the queue must fill up; between 16 and 99 accepted keys pass.
  for (int i = 0; i < 100; ++i) accepted += gfx_queue_key(0x1E61);
  EXPECT_LT(accepted, 100);
  EXPECT_GT(accepted, 15);
  gfx_close();
}

}  // namespace
