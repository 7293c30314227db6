#include "map/test_pauses.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vmap {

run_hooks test_pauses_from_environment() {
    const char* point = std::getenv("VANTREL_MAP_PAUSE_AT");
    const char* file = std::getenv("VANTREL_MAP_PAUSE_FILE");
    run_hooks hooks;
    if (point == nullptr || file == nullptr) return hooks;
    auto done = std::make_shared<bool>(false);
    hooks.pause = [want = std::string(point), file = std::string(file), done](const char* at) {
        if (*done || want != at) return;
        *done = true;
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) close(fd);
        while (access(file.c_str(), F_OK) == 0) usleep(10000);
    };
    return hooks;
}

}  // namespace vmap
