// Pause points for the test build (vantrel-map-test-pauses) only: with
// VANTREL_MAP_PAUSE_AT=POINT and VANTREL_MAP_PAUSE_FILE=FILE in the
// environment, the run makes FILE the first time it reaches POINT and waits
// until FILE is removed.
#pragma once

#include "map/run_hooks.h"

namespace vmap {

run_hooks test_pauses_from_environment();

}  // namespace vmap
