#include <cstdlib>

#include "driver/stops.h"

void stop_run(int status) { std::exit(status); }
