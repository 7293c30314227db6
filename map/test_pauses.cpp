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
        auto done = std::make_shared<std::atomic<bool>>(false);
        hooks.pause = [want = std::string(point), file = std::string(file), done](const char* at) {
            if (want != at || done->exchange(true)) return;
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd >= 0) close(fd);
            while (access(file.c_str(), F_OK) == 0) usleep(10000);
        };
    }
    const char* fail = std::getenv("VANTREL_MAP_FAIL_WRITE");
    if (fail != nullptr) {
        const long nth = std::strtol(fail, nullptr, 10);
        auto written = std::make_shared<std::atomic<long>>(0);
        hooks.page_error = [nth, written] { return written->fetch_add(1) + 1 == nth ? ENOSPC : 0; };
    }
    return hooks;
}

}  // namespace vmap
