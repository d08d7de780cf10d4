// tirvarep: the grid-quality report of a range of day files.
#pragma once

int tirvarep_run(int argc, const char* const* argv);
