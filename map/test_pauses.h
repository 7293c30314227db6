// Pause points and an injected failure for the test build
// (vantrel-map-test-pauses) only. With VANTREL_MAP_PAUSE_AT=POINT and
// VANTREL_MAP_PAUSE_FILE=FILE in the environment, the run makes FILE the
// first time it reaches POINT and waits until FILE is removed; so does
// every other thread that reaches POINT meanwhile. With
// VANTREL_MAP_FAIL_WRITE=N, the Nth file of the site written (counted from
// 1 over all threads) fails with ENOSPC, as on a full disk.
#pragma once

#include "map/run_hooks.h"

namespace vmap {

run_hooks test_pauses_from_environment();

}  // namespace vmap
