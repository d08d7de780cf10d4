// tirvamgr: the service program of the frequency recorder.
#include "mgr/shell/shell.h"
#include "pc/dos.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  // Any argument only prints the help page: the screen stays as it is.
  if (argc <= 1 && !pc::machine_start_terminal()) return 1;
  dos::dos_exit(tirvamgr_main(argc, argv));
}
