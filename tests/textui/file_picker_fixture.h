// File picker tests: a scratch folder tree mapped as drives A (removable), C, D and E (remote),
// on the scripted 80 x 25 machine.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/platform_config.h"
#include "tests/textui/textui_fixture.h"
#include "textui/file_picker.h"
#include "textui/input.h"

class FilePickerTest : public TextUiTest {
 public:
  void SetUp() override {
    TextUiTest::SetUp();
    mouse_control(MOUSE_INIT);
    char tmpl[] = "/tmp/pickertestXXXXXX";
    root = mkdtemp(tmpl);
    // D's folder name is its volume label: 11 characters shown of VOLUME_LABEL1.
    for (const char* d : {"a", "c", "volume_label1", "net"}) make_dir(d);
    pc::PlatformConfig cfg;
    cfg.drives.push_back({'A', host("a"), true, false});
    cfg.drives.push_back({'C', host("c"), false, false});
    cfg.drives.push_back({'D', host("volume_label1"), false, false});
    cfg.drives.push_back({'E', host("net"), false, true});
    pc::platform_config_set(cfg);
    dos::dos_reset();
    make_dir("c/work");
    dos::dos_set_drive(2);
    ASSERT_EQ(dos::dos_chdir("C:\\WORK"), 0);
    shots_.clear();
    cursors_.clear();
  }
  void TearDown() override {
    dos::dos_reset();
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) ADD_FAILURE() << "cleanup failed";
    pc::platform_config_reload();
    dos::dos_reset();
    TextUiTest::TearDown();
  }

  std::string host(const std::string& rel) const { return root + "/" + rel; }
  void make_dir(const std::string& rel) const { ASSERT_EQ(mkdir(host(rel).c_str(), 0755), 0) << rel; }
  // A file of size bytes, dated day.month.year at noon when a year is given.
  void make_file(const std::string& rel, size_t size = 0, int day = 0, int month = 0, int year = 0) const {
    {
      std::ofstream f(host(rel), std::ios::binary);
      f << std::string(size, 'x');
    }
    if (!year) return;
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    utimbuf u{mktime(&t), mktime(&t)};
    ASSERT_EQ(utime(host(rel).c_str(), &u), 0);
  }
  // D:\DATA with two subdirectories, three day files and a text file; D:\DATA\OLD with one day file.
  void make_data_tree() const {
    make_dir("volume_label1/data");
    make_dir("volume_label1/data/old");
    make_dir("volume_label1/data/new");
    make_file("volume_label1/data/20261220.frq", 600, 20, 12, 2026);
    make_file("volume_label1/data/20261221.frq", 86400, 21, 12, 2026);
    make_file("volume_label1/data/20261222.frq", 6, 22, 12, 2026);
    make_file("volume_label1/data/notes.txt", 10);
    make_file("volume_label1/data/old/20251231.frq", 12, 31, 12, 2025);
  }

  struct Outcome {
    int result;
    std::string buffer;
  };
  // Runs the picker on a buffer of size bytes holding initial, with the script queued before.
  static Outcome run(const std::string& initial, const char* mask, int sortOrder, int size = 81) {
    std::vector<char> buf(size_t(size), '\0');
    initial.copy(buf.data(), size_t(size - 1));
    int r = file_picker(buf.data(), size, mask, sortOrder);
    // A click that ended the picker is its caller's: gone before the next run.
    mouse_control(MOUSE_FORGET_CLICK);
    return {r, std::string(buf.data())};
  }

  // One step of a script: a key, typed text, a click or a shot of the screen.
  struct Step {
    enum class Kind { Key, Text, Click, Shot } kind = Kind::Key;
    uint16_t word = 0;
    const char* text = nullptr;
    int row = 0, col = 0;
    Step(uint16_t w) : word(w) {}                       // NOLINT: keys are written bare in the tables
    Step(const char* t) : kind(Kind::Text), text(t) {}  // NOLINT
    static Step click(int row, int col) {
      Step s(uint16_t(0));
      s.kind = Kind::Click;
      s.row = row;
      s.col = col;
      return s;
    }
    static Step shot() {
      Step s(uint16_t(0));
      s.kind = Kind::Shot;
      return s;
    }
  };
  static void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Kind::Key: pc::script::keys({s.word}); break;
        case Step::Kind::Text: pc::script::type(s.text); break;
        case Step::Kind::Click:  // keys after a click would otherwise reach the program first
          pc::script::click(s.row, s.col);
          pc::script::wait_ms(5);
          break;
        case Step::Kind::Shot: shoot(); break;
      }
    }
  }

  // The whole screen, taken when the program waits for the next key of the script.
  static void shoot() {
    pc::script::wait_ms(1);
    pc::script::call(
        [](void*) {
          shots_.push_back(snapshot());
          cursors_.push_back(pc::script::cursor());
        },
        nullptr);
  }
  static uint8_t shot_ch(size_t shot, int row, int col) { return uint8_t(shots_.at(shot)[size_t(row * 80 + col)]); }
  static uint8_t shot_at(size_t shot, int row, int col) {
    return uint8_t(shots_.at(shot)[size_t(row * 80 + col)] >> 8);
  }
  static std::string shot_bytes(size_t shot, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += char(shot_ch(shot, row, c));
    return s;
  }
  // Screen places: the input window's inner area starts at (11, 11), the list's at (5, 1).
  static constexpr int DRIVES_ROW = 11, DIR_ROW = 12, MASK_ROW = 13, MESSAGE_ROW = 14;
  static constexpr int LETTERS_COL = 20, LABEL_COL = 57;
  static constexpr int LIST_ROW = 5, LIST_COL = 1, STATUS_ROW = 3;

  static inline std::vector<std::vector<uint16_t>> shots_;
  static inline std::vector<uint16_t> cursors_;  // row << 8 | col at each shot
  std::string root;
};
