// tirvadrw from its command line to its exit status: 0 when both drawings were written
// (their DOS paths printed one a line), 2 for a wrong command line (the usage line), 1
// for a day file that cannot be read, a span without readings, or a drawing that
// cannot be written (one line saying so).
#pragma once

constexpr int DRAW_EXIT_OK = 0;
constexpr int DRAW_EXIT_FAILED = 1;
constexpr int DRAW_EXIT_USAGE = 2;

int tirvadrw_run(int argc, const char* const* argv);
