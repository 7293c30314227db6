/*
 * Ends the process through std::exit, without unwinding the callers' stack frames.
 */
#include <cstdlib>

#include "common/stops.h"

void stop_run(int status) { std::exit(status); }
