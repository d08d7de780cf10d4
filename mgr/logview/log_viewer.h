// The log viewer: day-file choice, filtered table, printing, launching.
#pragma once

void choose_day_file();
void run_log_viewer();
