// tirvarep: grid-quality reports of the day files in D beside the program.
#include "pc/dos.h"
#include "report/run.h"

int main(int argc, char** argv) { dos::dos_exit(tirvarep_run(argc, argv)); }
