// SIGINT, SIGTERM and SIGHUP while the outputs are written: blocked in
// every thread (block() before the writing threads start, so that they
// inherit the mask), and asked for with pending(), so that the run stops
// between two steps, removes what it made and leaves the previous site.
// The kernel keeps the pending signal: no flag of the map's own.
#pragma once

namespace vmap {

class stop_signals {
public:
    // Blocks the signals in the calling thread; threads made after inherit it.
    void block();
    // The signal waiting to be taken (SIGINT first), or 0.
    int pending() const;
    // The status a run stopped by signal ends with: 128 + its number.
    static int status(int signal) { return 128 + signal; }
};

}  // namespace vmap
