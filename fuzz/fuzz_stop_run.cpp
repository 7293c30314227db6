// The fuzz build's process-ending stop: hands the status back to the harness,
// which checks it; the next input runs on new state.
#include "common/stops.h"
#include "fuzz/fuzz_stop_run.h"

void stop_run(int status) { throw fuzz_run_stopped{status}; }
