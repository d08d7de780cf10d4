/*
 * Provides the fixture and helpers for the manager tests. MgrTest::SetUp gives a test its own
 * temporary directory as drive C:, a scripted machine and a fresh g_fake, and points g_mgr.muxHook
 * at fake_recorder_call(). From then on the program's calls to the recorder end up in g_fake,
 * where tests set the answers and count the requests.
 */
#include "tests/mgr/shell_test_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mgr/shell/mgr_state.h"
#include "mgr/shell/paths.h"
#include "mgr/shell/shell.h"
#include "pc/bios.h"
#include "pc/cp866.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/platform_config.h"
#include "textui/input.h"
#include "textui/textui_state.h"

FakeRecorder g_fake;

int FakeRecorder::count(uint8_t function) const {
  int n = 0;
  for (uint8_t c : calls) n += c == function;
  return n;
}

void fake_recorder_call(mux::Regs& r) {
  // Logged before the check for installed, so count() includes calls that nobody answered.
  g_fake.calls.push_back(r.al);
  if (!g_fake.installed) return;  // nobody answers: the registers stay as they were
  // The two tables pair up by index: 0x1D reads and 0x1E writes params[2].
  static constexpr uint8_t GETS[7] = {0x10, 0x12, 0x1D, 0x14, 0x16, 0x18, 0x1F};
  static constexpr uint8_t SETS[7] = {0x11, 0x13, 0x1E, 0x15, 0x17, 0x19, 0x20};
  for (int i = 0; i < 7; ++i) {
    if (r.al == GETS[i]) {
      r.bx = g_fake.params[i];
      return;
    }
    if (r.al == SETS[i]) {
      g_fake.params[i] = r.bx;
      g_fake.sets.emplace_back(r.al, r.bx);
      return;
    }
  }
  switch (r.al) {
    // 0xFF in AL is the multiplex interrupt's sign that a program is installed.
    case 0x00: r.al = 0xFF; break;
    case 0x01:
      r.al = 0xFF;
      r.bx = g_fake.calibratedPeriod;
      r.cx = g_fake.calibratedNoInput;
      break;
    case 0x02:
      r.bx = g_fake.bufferedPeriod;
      r.cx = g_fake.bufferedNoInput;
      break;
    // Functions 0x1A and 0x1B set and clear bit 0 and leave the other status bits alone.
    case 0x1A: g_fake.status |= 1; break;
    case 0x1B: g_fake.status &= ~1u; break;
    case 0x1C:
      r.al = 0xFF;
      r.bx = g_fake.status;
      break;
    default: break;
  }
}

void MgrTest::SetUp() {
  // mkdtemp writes the final name over the X's, so this must be an array that can be modified.
  char tmpl[] = "/tmp/tvmgrXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  pc::PlatformConfig cfg;
  cfg.drives.push_back(pc::DriveConfig{'C', dir_, false, false});
  pc::platform_config_set(cfg);
  dos::dos_reset();
  pc::machine_start_scripted();
  textui_reset();
  mgr_reset();
  g_fake = FakeRecorder{};
  // The hook is part of g_mgr and has to be set after mgr_reset().
  g_mgr.muxHook = fake_recorder_call;
}

void MgrTest::TearDown() {
  dos::dos_reset();
  pc::platform_config_reload();
  std::error_code ec;
  // The error_code overload reports a failure instead of throwing during clean-up.
  std::filesystem::remove_all(dir_, ec);
}

void MgrTest::write_file(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream f(host(name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A missing file gives an empty vector, just like an empty one; exists() tells them apart.
std::vector<uint8_t> MgrTest::read_file(const std::string& name) const {
  std::ifstream f(host(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

bool MgrTest::exists(const std::string& name) const { return std::filesystem::exists(host(name)); }

void MgrTest::use_program_paths() { paths_build(PROGRAM_PATH); }

void MgrTest::open_screen_areas() {
  scr_init();
  g_mgr.font8x8 = bios::video_font8x8();
  menu_layout();
  ASSERT_TRUE(shell_init_areas());
  shell_open_areas();
  mouse_control(MOUSE_INIT);
}

void MgrTest::close_screen_areas() { shell_close_areas(); }

std::string screen_row(int row) { return pc::script::row_text(row); }

// Takes the character bytes of n cells and converts them to UTF-8, so the string can have more
// than n bytes.
std::string cells_text(int row, int col, int n) {
  std::string bytes;
  for (int c = col; c < col + n; ++c) bytes += char(pc::script::cell(row, c) & 0xFF);
  return cp866::glyphs_to_utf8(bytes);
}
