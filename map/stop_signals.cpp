/*
 * Keeps the stopping signals off with the thread's signal mask and asks the kernel which one
 * waits, so no handler is needed.
 */
#include "map/stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace vmap {

namespace {

constexpr int stopping[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void stop_signals::block() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : stopping) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int stop_signals::pending() const {
    sigset_t set;
    // A failed query counts as no signal, and the run goes on.
    if (sigpending(&set) != 0) return 0;
    for (int s : stopping)
        if (sigismember(&set, s) == 1) return s;
    return 0;
}

}  // namespace vmap
