#include "host/console.h"

#include <cerrno>

FILE* error_stream() {
    const int error = errno;
    std::fflush(stdout);
    errno = error;
    return stderr;
}
