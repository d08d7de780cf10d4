// The print-out: its byte stream, the three passes, and the preview decoded from it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graph/cursors.h"
#include "graph/escp_preview/escp_decode.h"
#include "graph/print_screen.h"
#include "graph_fixture.h"
#include "pc/cp866.h"
#include "pc/platform_config.h"

using namespace graph_test;
using namespace gfx;

namespace {

// Sends the screen to a printer redirected into a file and checks the bytes, either directly or
// after decoding them into a page. A test draws, calls print_screen and then takes the stream with
// printed(), which has to come last because it closes the port. The paper is the screen turned by
// a quarter: eight screen columns form one group, printed in up to three passes over the same
// dots, and more passes make a darker dot.
class PrintScreen : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    saved = pc::platform_config();
    prnPath = (hostDir / "lpt1.prn").string();
    use_printer("file:" + prnPath);
  }
  void TearDown() override {
    // The port is closed while the test's own settings still hold; the second reset follows the
    // restored settings, so nothing opened under the old ones is left.
    dos::dos_reset();
    pc::platform_config_set(saved);
    dos::dos_reset();
    GraphFixture::TearDown();
  }
  void use_printer(const std::string& target) {
    // Starts from the saved settings, so a second call replaces only the printer target and keeps
    // the rest.
    pc::PlatformConfig cfg = saved;
    cfg.lpt1 = target;
    pc::platform_config_set(cfg);
    dos::dos_reset();
  }
  std::vector<uint8_t> printed() {
    dos::dos_reset();  // closes the port so the file is complete
    std::ifstream f(prnPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  // Bit k of dot i of pass p of group g, from the stream.
  static bool dot(const std::vector<uint8_t>& s, int g, int pass, int i, int k) {
    // A pass takes 485 bytes: a 4-byte command, 480 dot bytes and a carriage return. Three passes
    // and a line feed make 1456 bytes a group, after 3 bytes of header. Group 1, pass 2 thus
    // starts at 3 + 1456 + 970 = 2429.
    size_t group = 3 + size_t(g) * (3 * (4 + PRINT_DOTS + 1) + 1);
    size_t line = group + size_t(pass) * (4 + PRINT_DOTS + 1);
    return s[line + 4 + size_t(i)] & (0x80 >> k);
  }
  pc::PlatformConfig saved;
  std::string prnPath;
};

TEST_F(PrintScreen, StreamLayoutAndTheThreePasses) {
  // Pixel (x, y) lands in group x / 8, bit x % 8, dot 480 - y. So (8, 100) is group 1, bit 0, dot
  // 380, and (30, 400) is group 3, bit 6, dot 80. Row 0 would be dot 480, one past the last.
  put_pixel(8, 100, YELLOW);         // leftmost column of group 1: passes 1, 2 and 3
  put_pixel(9, 200, GREEN);          // second column of group 1: passes 1 and 3
  put_pixel(20, 300, LIGHTMAGENTA);  // passes 1 and 2
  put_pixel(30, 400, DARKGRAY);      // pass 1 only
  put_pixel(40, 0, WHITE);           // the top row is not printed
  print_screen();
  std::vector<uint8_t> s = printed();
  ASSERT_EQ(s.size(), size_t(80 * (3 * 485 + 1) + 6));
  ASSERT_EQ(s.size(), PRINT_STREAM_BYTES);
  EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 3), (std::vector<uint8_t>{0x1B, 0x33, 0x18}));
  EXPECT_EQ(std::vector<uint8_t>(s.end() - 3, s.end()), (std::vector<uint8_t>{0x0C, 0x1B, 0x40}));
  for (int g = 0; g < PRINT_GROUPS; ++g)
    for (int pass = 0; pass < 3; ++pass) {
      size_t line = 3 + size_t(g) * 1456 + size_t(pass) * 485;
      ASSERT_EQ(s[line], 0x1B);
      ASSERT_EQ(s[line + 1], 'K');
      // ESC K starts a line of bit graphics, with the number of dots low byte first: E0h + 256 =
      // 480.
      ASSERT_EQ(s[line + 2], 0xE0);
      ASSERT_EQ(s[line + 3], 0x01);
      ASSERT_EQ(s[line + 484], 0x0D);
      if (pass == 2) { ASSERT_EQ(s[line + 485], 0x0A); }
    }
  struct DotCase {
    int g, i, k;
    bool passes[3];
  };
  const DotCase cases[] = {
      {1, 380, 0, {true, true, true}},  {1, 280, 1, {true, false, true}},       {2, 180, 4, {true, true, false}},
      {3, 80, 6, {true, false, false}}, {5, 480 - 1, 0, {false, false, false}},
  };
  for (const DotCase& c : cases)
    for (int p = 0; p < 3; ++p) EXPECT_EQ(dot(s, c.g, p, c.i, c.k), c.passes[p]) << c.g << "/" << c.i << " pass " << p;
  EXPECT_EQ(std::string(g_graph.view.status_text), std::string(STATUS_HINT));
}

TEST_F(PrintScreen, PreviewShowsTheScreenTurnedWithTheStatusLineBeforeTheWaitMessage) {
  view(at(15, 1, 2024), at(15, 1, 2024, 24));
  g_graph.columns[100] = ColumnSummary{50.1f, 49.9f, 50.0f, 50.0f, 100.0f, 2};
  set_color(LIGHTMAGENTA);
  line(35, 205, 635, 205);
  set_color(YELLOW);
  line(35, 300, 300, 150);
  set_status_text("49.20 Гц tпров.сум=05.55 сек. "_cp);
  // The copy is taken before printing, because print_screen changes the status line. The paper
  // must show the text as it was at this moment.
  std::vector<uint8_t> screen(gfx_pixels(), gfx_pixels() + WIDTH * HEIGHT);
  print_screen();
  std::vector<uint8_t> s = printed();
  std::vector<EscpPage> pages;
  ASSERT_EQ(escp_decode(s.data(), s.size(), &pages), ESCP_OK);
  ASSERT_EQ(pages.size(), 1u);
  const EscpPage& p = pages[0];
  EXPECT_EQ(p.width, PRINT_DOTS);
  EXPECT_EQ(p.height, 8 * PRINT_GROUPS);
  // Paper dot (i, 8g + k) is screen pixel (8g + k, 480 - i); rows 480..1.
  for (int x = 0; x < WIDTH; ++x)
    for (int y = 1; y < HEIGHT; ++y) {
      uint8_t c = screen[size_t(y) * WIDTH + x];
      // The expected value is the number of passes that hit the dot. Yellow and green get a third
      // one only in the leftmost column of a group, where x % 8 is 0.
      int expected = c == BLACK ? 0 : c == LIGHTMAGENTA ? 2 : (c == YELLOW || c == GREEN) ? (x % 8 == 0 ? 3 : 2) : 1;
      ASSERT_EQ(p.at(HEIGHT - y, x), expected) << x << "," << y;
    }
}

// With the screen otherwise black, a dot outside the first pass or the status band would be stray.
// The lower limit of 50 guards against passing with no text printed.
TEST_F(PrintScreen, BlackScreenPrintsOnlyTheStatusDots) {
  set_status_text("F1 - справка"_cp);
  print_screen();
  std::vector<uint8_t> s = printed();
  ASSERT_EQ(s.size(), PRINT_STREAM_BYTES);
  int statusDots = 0;
  for (int g = 0; g < PRINT_GROUPS; ++g)
    for (int pass = 0; pass < 3; ++pass)
      for (int i = 0; i < PRINT_DOTS; ++i)
        for (int k = 0; k < 8; ++k) {
          bool on = dot(s, g, pass, i, k);
          if (on) {
            ASSERT_EQ(pass, 0);
            ASSERT_LT(i, STATUS_BAND_ROWS);
            ++statusDots;
          }
        }
  EXPECT_GT(statusDots, 50);
}

// The target is a device that does not exist. Printing must still end with the usual hint in the
// status line, and must not create an ordinary file under that name.
TEST_F(PrintScreen, MissingPrinterSendsNothing) {
  use_printer("device:" + (hostDir / "no-such-port").string());
  print_screen();
  EXPECT_EQ(std::string(g_graph.view.status_text), std::string(STATUS_HINT));
  dos::dos_reset();
  EXPECT_FALSE(std::filesystem::exists(hostDir / "no-such-port"));
}

}  // namespace
