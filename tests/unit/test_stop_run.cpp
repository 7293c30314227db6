// The unit tests see a fatal stop as an exception carrying the exit status,
// so a test can check that a routine stops the run, and with which status.
#include "tests/unit/test_stop_run.h"

#include <cstdio>

#include "common/stops.h"

void stop_run(int status) {
    std::fflush(nullptr);
    throw run_stopped{status};
}
