// TIRVAEXP: day files (wildcards allowed) to dBase III tables.
#include "dbfconv/dbf_convert.h"
#include "pc/dos.h"

int main(int argc, char** argv) { dos::dos_exit(tirvaexp_run(argc, argv)); }
