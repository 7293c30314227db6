/*
 * Turns environment variables into hooks for the run: one holds threads at a named point while a
 * file exists, the other makes one chosen write report a full disk. Their state is held by
 * shared_ptr, so that copies of a hook count and wait together.
 */
#include "map/test_pauses.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace vmap {

run_hooks test_pauses_from_environment() {
    run_hooks hooks;
    const char* point = std::getenv("VANTREL_MAP_PAUSE_AT");
    const char* file = std::getenv("VANTREL_MAP_PAUSE_FILE");
    if (point != nullptr && file != nullptr) {
        // The first thread to reach the point makes the file; every thread
        // that reaches it waits until the file is gone, and none after.
        struct pause_state {
            std::atomic<bool> making{false}, made{false}, released{false};
        };
        auto state = std::make_shared<pause_state>();
        hooks.pause = [want = std::string(point), file = std::string(file), state](const char* at) {
            if (want != at || state->released) return;
            // One thread makes the file. The others wait for made, or they would take a file not
            // yet there for one already removed.
            if (!state->making.exchange(true)) {
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
                if (fd >= 0) close(fd);
                state->made = true;
            }
            while (!state->made) usleep(1000);
            while (!state->released && access(file.c_str(), F_OK) == 0) usleep(10000);
            state->released = true;
        };
    }
    const char* fail = std::getenv("VANTREL_MAP_FAIL_WRITE");
    if (fail != nullptr) {
        const long nth = std::strtol(fail, nullptr, 10);
        auto written = std::make_shared<std::atomic<long>>(0);
        // fetch_add gives the count before this write, so the first write is number 1; N = 0
        // matches none.
        hooks.page_error = [nth, written] { return written->fetch_add(1) + 1 == nth ? ENOSPC : 0; };
    }
    return hooks;
}

}  // namespace vmap
