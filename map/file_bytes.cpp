/*
 * Reads whole files into a string, from an open descriptor or from a path, with errno left to
 * explain a failure.
 */
#include "map/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vmap {

bool read_file_bytes(int fd, std::string& bytes) {
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(buffer, static_cast<size_t>(got));
        // pread leaves the descriptor's offset alone, so the position is advanced here; a short
        // read just continues from there.
        at += got;
    }
}

bool read_path_bytes(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = read_file_bytes(fd, bytes);
    // close may overwrite errno, so the read's error is kept across it.
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

}  // namespace vmap
