// tirvadrw: the drawing export of the log viewer's F4. Draws the selected span and band
// of one day file as D\yyyymmdd_hhmm-hhmm.svg and .pdf beside it.
#include "drawing/run.h"
#include "pc/dos.h"

int main(int argc, char** argv) { dos::dos_exit(tirvadrw_run(argc, argv)); }
