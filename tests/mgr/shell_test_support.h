// Shared set-up of the service-program tests: a scripted machine, a DOS drive C on a
// temporary folder, and a recorder that answers the multiplex calls in the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/mux.h"

struct FakeRecorder {
  bool installed = true;
  uint16_t calibratedPeriod = 20000, calibratedNoInput = 0;  // function 01h
  uint16_t bufferedPeriod = 20000, bufferedNoInput = 0;      // function 02h
  uint16_t status = 0;                                       // function 1Ch
  uint16_t params[7] = {4, 20000, 20325, 5, 50, 0, 2};       // in transfer order
  std::vector<uint8_t> calls;                                // every function asked, in order
  std::vector<std::pair<uint8_t, uint16_t>> sets;            // set functions with their BX

  int count(uint8_t function) const;
};

extern FakeRecorder g_fake;
void fake_recorder_call(mux::Regs& r);

class MgrTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of a file in the installation folder (C:\).
  std::string host(const std::string& name) const { return dir_ + "/" + name; }
  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> read_file(const std::string& name) const;  // empty when missing
  bool exists(const std::string& name) const;

  // Paths built as the program does for C:\TIRVAMGR.EXE.
  static constexpr const char* PROGRAM_PATH = "C:\\TIRVAMGR.EXE";
  void use_program_paths();
  // The four screen areas of the shell, opened as at start-up.
  void open_screen_areas();
  void close_screen_areas();

 private:
  std::string dir_;
};

// Row of the screen as UTF-8.
std::string screen_row(int row);
// n cells of a row from col, as UTF-8.
std::string cells_text(int row, int col, int n);
