// vantrel with the copy member lookup's speed paths off: every lookup reads
// the member files and directories again. Built for the test that holds
// the speed paths to the plain form (tests/scripts/speed_paths.sh).
#include "driver/run.h"

int main(int argc, char** argv) { return vantrel_main(argc, argv, process_console(), false); }
