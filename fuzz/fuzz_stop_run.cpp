// The fuzz build's process-ending stop: hands the status back to the harness,
// which checks it and resets the program state for the next input.
#include "driver/stops.h"
#include "fuzz/fuzz_stop_run.h"

void stop_run(int status) { throw fuzz_run_stopped{status}; }
