// Printing the filtered table of the start date's day file on the DOS printer device.
#pragma once

// The viewer focus to go to next: 1, or the answer of open_day_file when the file is missing.
int print_table();
