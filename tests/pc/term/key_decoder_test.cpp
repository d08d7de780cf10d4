#include "pc/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::term::InputEvent;
using pc::term::KeyDecoder;

// Key words decoded from bytes that arrived at once, decoded well after the Esc wait.
std::vector<uint16_t> words(const std::string& bytes, const char* term = "xterm") {
  KeyDecoder d(term);
  EXPECT_TRUE(d.ok());
  d.push(bytes.data(), bytes.size(), 0);
  std::vector<InputEvent> ev;
  d.decode(1000, &ev);
  std::vector<uint16_t> out;
  for (const auto& e : ev)
    if (e.kind == InputEvent::Kind::Key) out.push_back(e.word);
  return out;
}

struct KeyCase {
  const char* bytes;
  uint16_t word;
};

const KeyCase KEYS[] = {
    // The keys of the programs' table, as xterm and tmux send them.
    {"\x1b", 0x011B},
    {"\r", 0x1C0D},
    {"\x7f", 0x0E08},
    {"\x08", 0x0E08},
    {" ", 0x3920},
    {"\t", 0x0F09},
    {"\x1b[Z", 0x0F00},
    {"\x1bOP", 0x3B00},
    {"\x1bOQ", 0x3C00},
    {"\x1bOR", 0x3D00},
    {"\x1bOS", 0x3E00},
    {"\x1b[11~", 0x3B00},
    {"\x1b[15~", 0x3F00},
    {"\x1b[24~", 0x8600},
    {"\x1b[1;2P", 0x5400},
    {"\x1b[1;5R", 0x6000},
    {"\x1bx", 0x2D00},
    {"\x1bX", 0x2D00},
    {"\x1b"
     "a",
     0x1E00},
    {"\x1b"
     "1",
     0x7800},
    {"\x1b[A", 0x4800},
    {"\x1bOA", 0x4800},
    {"\x1b[B", 0x5000},
    {"\x1b[D", 0x4B00},
    {"\x1b[C", 0x4D00},
    {"\x1b[H", 0x4700},
    {"\x1b[F", 0x4F00},
    {"\x1bOH", 0x4700},
    {"\x1bOF", 0x4F00},
    {"\x1b[1~", 0x4700},
    {"\x1b[4~", 0x4F00},
    {"\x1b[7~", 0x4700},
    {"\x1b[8~", 0x4F00},
    {"\x1b[5~", 0x4900},
    {"\x1b[6~", 0x5100},
    {"\x1b[2~", 0x5200},
    {"\x1b[3~", 0x5300},
    {"\x1b[1;5D", 0x7300},
    {"\x1b[1;5C", 0x7400},
    {"\x1b[1;5F", 0x7500},
    {"\x1b[6;5~", 0x7600},
    {"\x1b[1;5H", 0x7700},
    {"\x1b[5;5~", 0x8400},
    {"\x1b[1;3A", 0x9800},
    {"\x1b[1;2A", 0x4800},
    {"\x1b[1;5A", 0x8D00},
    {"\x1b[1;5B", 0x9100},
    {"\x1b[1;3C", 0x9D00},
    {"\x1b[1;3B", 0xA000},
    // Keypad in keypad mode (NumLock digits) and its other keys.
    {"\x1bOw", 0x4737},
    {"\x1bOx", 0x4838},
    {"\x1bOy", 0x4939},
    {"\x1bOt", 0x4B34},
    {"\x1bOu", 0x4C35},
    {"\x1bOv", 0x4D36},
    {"\x1bOq", 0x4F31},
    {"\x1bOr", 0x5032},
    {"\x1bOs", 0x5133},
    {"\x1bOp", 0x5230},
    {"\x1bOn", 0x532E},
    {"\x1bOM", 0x1C0D},
    {"\x1bOk", 0x4E2B},
    {"\x1bOm", 0x4A2D},
    {"\x1bOj", 0x372A},
    {"\x1bOo", 0x352F},
    {"\x1b[E", 0x4C00},
    // Top row digits, letters with their scan codes, control letters.
    {"1", 0x0231},
    {"0", 0x0B30},
    {"a", 0x1E61},
    {"Q", 0x1051},
    {"m", 0x326D},
    {"~", 0x297E},
    {"\x01", 0x1E01},
    {"\x03", 0x2E03},
    {"\x18", 0x2D18},
    // Cyrillic in UTF-8 as code page 866 bytes with the ЙЦУКЕН key's scan code.
    {"й", 0x10A9},
    {"Й", 0x1089},
    {"ё", 0x29F1},
    {"я", 0x2CEF},
    {"Ж", 0x2786},
    {"\x1bч", 0x2D00},
};

TEST(KeyDecoder, EveryKeyGivesItsBiosWord) {
  for (const auto& c : KEYS) {
    const auto w = words(c.bytes);
    ASSERT_EQ(w.size(), 1u) << "bytes " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(w[0], c.word) << std::hex << "bytes " << testing::PrintToString(std::string(c.bytes)) << " gave " << w[0];
  }
}

TEST(KeyDecoder, SameKeysUnderTmuxTerminfo) {
  for (const char* s : {"\x1bOP", "\x1b[1~", "\x1b[4~", "\x1bOw", "\x1b[A", "\x1bx"}) {
    EXPECT_EQ(words(s, "tmux-256color"), words(s, "xterm")) << testing::PrintToString(std::string(s));
  }
}

TEST(KeyDecoder, LoneEscWaitsBrieflyThenCountsAsEsc) {
  KeyDecoder d("xterm", 25);
  std::vector<InputEvent> ev;
  d.push("\x1b", 1, 100);
  d.decode(110, &ev);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(d.settle_in(110), 15);
  d.decode(125, &ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].word, 0x011B);
  EXPECT_EQ(d.settle_in(125), -1);
  // An x typed after that is a plain x, not Alt+X.
  d.push("x", 1, 160);
  d.decode(160, &ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].word, 0x2D78);
}

TEST(KeyDecoder, EscFollowedQuicklyIsAltOrASequence) {
  KeyDecoder d("xterm", 25);
  std::vector<InputEvent> ev;
  d.push("\x1b", 1, 0);
  d.decode(5, &ev);
  d.push("x", 1, 10);
  d.decode(10, &ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].word, 0x2D00);
  // A sequence split across reads.
  d.push("\x1b[1", 3, 20);
  d.decode(21, &ev);
  EXPECT_EQ(ev.size(), 1u);
  d.push(";5D", 3, 30);
  d.decode(30, &ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].word, 0x7300);
}

// Esc and a key with no Alt word the programs act on, in one read (tmux sends them so
// when they come within its escape-time): two keys.
TEST(KeyDecoder, EscBeforeAKeyWithoutAltMeaningIsTwoKeys) {
  struct SplitCase {
    const char* bytes;
    std::vector<uint16_t> words;
  };
  const SplitCase cases[] = {
      {"\x1b\r", {0x011B, 0x1C0D}},
      {"\x1b\x1b", {0x011B, 0x011B}},
      {"\x1b\t", {0x011B, 0x0F09}},
      {"\x1b\x7f", {0x011B, 0x0E08}},
      {"\x1b ", {0x011B, 0x3920}},
      {"\x1b\x1b[Z", {0x011B, 0x0F00}},
      {"\x1b\x04", {0x011B, 0x2004}},
      {"\x1b\x1b\r", {0x011B, 0x011B, 0x1C0D}},
      {"\x1b\x1bOA", {0x011B, 0x4800}},
      {"\x1b\x1b[1;5D", {0x011B, 0x7300}},
      {"\x1b\x1b\x1b", {0x011B, 0x011B, 0x011B}},
      {"a\x1b\x1bx", {0x1E61, 0x011B, 0x2D00}},
      // Alt+letter and Alt+digit keep their words, and so does an Alt the terminal encodes.
      {"\x1bx", {0x2D00}},
      {"\x1b"
       "5",
       {0x7C00}},
      {"\x1b[1;3D", {0x9B00}},
      {"\x1b[1;7A", {0x9800}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.bytes), c.words) << testing::PrintToString(std::string(c.bytes));
  // The same when the second Esc comes in the next read, before the first one settled.
  KeyDecoder d("xterm", 25);
  std::vector<InputEvent> ev;
  d.push("\x1b", 1, 0);
  d.decode(5, &ev);
  EXPECT_TRUE(ev.empty());
  d.push("\x1b[A", 3, 10);
  d.decode(10, &ev);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].word, 0x011B);
  EXPECT_EQ(ev[1].word, 0x4800);
}

TEST(KeyDecoder, CtrlZAsksForSuspend) {
  KeyDecoder d("xterm");
  std::vector<InputEvent> ev;
  d.push("\x1a", 1, 0);
  d.decode(0, &ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::Suspend);
}

struct MouseCase {
  const char* name;
  const char* bytes;
  std::vector<InputEvent> expected;  // kinds, buttons, cells
};

TEST(KeyDecoder, SgrMouseReports) {
  const MouseCase cases[] = {
      {"left press and release",
       "\x1b[<0;11;4M\x1b[<0;11;4m",
       {{InputEvent::Kind::MouseMove, 0, 0, 3, 10},
        {InputEvent::Kind::MouseDown, 0, 0, 3, 10},
        {InputEvent::Kind::MouseMove, 0, 0, 3, 10},
        {InputEvent::Kind::MouseUp, 0, 0, 3, 10}}},
      {"right button",
       "\x1b[<2;1;1M\x1b[<2;1;1m",
       {{InputEvent::Kind::MouseMove, 0, 0, 0, 0},
        {InputEvent::Kind::MouseDown, 0, 1, 0, 0},
        {InputEvent::Kind::MouseMove, 0, 0, 0, 0},
        {InputEvent::Kind::MouseUp, 0, 1, 0, 0}}},
      {"drag then release elsewhere",
       "\x1b[<0;5;5M\x1b[<32;6;5M\x1b[<0;80;25m",
       {{InputEvent::Kind::MouseMove, 0, 0, 4, 4},
        {InputEvent::Kind::MouseDown, 0, 0, 4, 4},
        {InputEvent::Kind::MouseMove, 0, 0, 4, 5},
        {InputEvent::Kind::MouseMove, 0, 0, 24, 79},
        {InputEvent::Kind::MouseUp, 0, 0, 24, 79}}},
      {"wheel is only a move", "\x1b[<64;3;3M", {{InputEvent::Kind::MouseMove, 0, 0, 2, 2}}},
      {"with Ctrl held",
       "\x1b[<16;2;2M",
       {{InputEvent::Kind::MouseMove, 0, 0, 1, 1}, {InputEvent::Kind::MouseDown, 0, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    KeyDecoder d("xterm");
    std::vector<InputEvent> ev;
    d.push(c.bytes, std::string(c.bytes).size(), 0);
    d.decode(100, &ev);
    ASSERT_EQ(ev.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < ev.size(); ++i) {
      EXPECT_EQ(ev[i].kind, c.expected[i].kind) << c.name << " #" << i;
      EXPECT_EQ(ev[i].button, c.expected[i].button) << c.name << " #" << i;
      EXPECT_EQ(ev[i].row, c.expected[i].row) << c.name << " #" << i;
      EXPECT_EQ(ev[i].col, c.expected[i].col) << c.name << " #" << i;
    }
  }
}

// A character may come in two reads, its continuation bytes in the C1 range or not.
TEST(KeyDecoder, ACharacterSplitBetweenReadsIsOneKey) {
  const KeyCase cases[] = {{"я", 0x2CEF}, {"°", 0x00F8}, {"€я", 0x2CEF}};
  for (const KeyCase& c : cases) {
    KeyDecoder d("xterm");
    std::vector<InputEvent> ev;
    for (const char* p = c.bytes; *p; ++p) d.push(p, 1, 0);
    d.decode(1000, &ev);
    ASSERT_EQ(ev.size(), 1u) << c.bytes;
    EXPECT_EQ(ev[0].word, c.word) << c.bytes;
  }
}

TEST(KeyDecoder, JunkIsIgnoredAndTheKeysAroundItSurvive) {
  const std::string cases[] = {
      std::string("a\x1b[?1;2cb"),     // device attributes answer
      std::string("a\x1b[999;999Xb"),  // unknown CSI
      std::string("a\xff\xfe\x80\xc3"
                  "b"),                   // broken UTF-8
      std::string("a\x1bP1$r0m\x1b\\b"),  // DCS answer
      std::string("a\xe2\x82\xac"
                  "b"),                     // € is not in code page 866
      std::string("a\x1b[200~\x1b[201~b"),  // empty bracketed paste
      std::string("a\x9a"
                  "b"),  // C1 controls, which read as Esc and a control key
      std::string("a\xc2\x9a"
                  "b"),
      std::string("a\x9b"
                  "b"),
  };
  const std::vector<uint16_t> aThenB = {0x1E61, 0x3062};
  for (const auto& s : cases) EXPECT_EQ(words(s), aThenB) << testing::PrintToString(s);
  // A long binary paste neither crashes nor loses what follows.
  std::string blob;
  for (int i = 0; i < 20000; ++i) blob += char((i * 7919) & 0xFF);
  KeyDecoder d("xterm");
  std::vector<InputEvent> ev;
  d.push(blob.data(), blob.size(), 0);
  d.decode(1000, &ev);
  ev.clear();
  d.push("b", 1, 2000);
  d.decode(3000, &ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::Key);
  EXPECT_EQ(ev[0].word, 0x3062);
}

}  // namespace
