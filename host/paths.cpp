/*
 * Turns held file names into host paths and opens files by them. Names are walked by whole
 * characters, so a "\" that is the second byte of a double-byte character neither separates nor
 * gets turned. open_for_reading converts the name and passes it to open_host_file, which opens
 * first and then checks the descriptor, so that the file judged is the file read. A refused
 * descriptor is closed before -1 is returned.
 */
#include "host/paths.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

size_t last_component_start(const char* name) {
    size_t start = 0;
    for (size_t i = 0; name[i] != 0; i += name_character_length(name, i))
        if (is_path_separator(name[i])) start = i + 1;
    return start;
}

bool ends_in_separator(const char* name) {
    bool last_was_separator = false;
    for (size_t i = 0; name[i] != 0; i += name_character_length(name, i))
        last_was_separator = is_path_separator(name[i]);
    return last_was_separator;
}

bool host_path(char (&dest)[path_max], const char* name) {
    size_t n = 0;
    while (name[n] != 0) {
        size_t unit = name_character_length(name, n);
        // Keeps one byte for the terminator: with n at 4094 a single byte still fits (4095 <
        // 4096), a double-byte character does not, and is refused whole rather than cut in half.
        if (n + unit >= path_max) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (unit == 2) {
            dest[n] = name[n];
            dest[n + 1] = name[n + 1];
        } else {
            dest[n] = name[n] == '\\' ? '/' : name[n];
        }
        n += unit;
    }
    dest[n] = 0;
    return true;
}

int open_for_reading(const char* name) {
    char path[path_max];
    if (!host_path(path, name)) return -1;
    return open_host_file(path);
}

namespace {

int open_retrying(const char* host_name, int flags) {
    int fd;
    do {
        fd = open(host_name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes fd and fails with error.
int refuse(int fd, int error) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = error;
    return -1;
}

}  // namespace

int open_host_file(const char* host_name) {
    int fd = open_retrying(host_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    return refuse_directory(fd);
}

int refuse_directory(int fd) {
    struct stat st;
    // Only a descriptor known to be a directory is refused; when fstat fails, fd is handed back as
    // it is.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return refuse(fd, EISDIR);
    return fd;
}

// Without O_NONBLOCK the open of a FIFO would wait for a writer, and
// O_NOCTTY keeps a terminal from becoming the process's own. Only once the
// file is known to be regular is it read, and then with blocking reads.
int open_member_file(const char* host_name) {
    int fd = open_retrying(host_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return refuse(fd, errno);
    if (S_ISDIR(st.st_mode)) return refuse(fd, EISDIR);
    if (!S_ISREG(st.st_mode)) return refuse(fd, ENXIO);
    int flags = fcntl(fd, F_GETFL);
    // Clears O_NONBLOCK alone and puts the other status flags back as they were read.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(fd, errno);
    return fd;
}

bool join_names(char (&dest)[path_max], const char* a, const char* b, const char* c) {
    size_t n = 0;
    for (const char* part : {a, b, c}) {
        size_t length = std::strlen(part);
        // n stays below path_max, so the subtraction cannot wrap; refusing equality leaves room
        // for the terminator.
        if (length >= sizeof dest - n) return false;
        std::memcpy(dest + n, part, length);
        n += length;
    }
    dest[n] = 0;
    return true;
}

FILE* open_for_writing(const char* name, char* buffer, size_t buffer_size) {
    char path[path_max];
    if (!host_path(path, name)) return nullptr;
    FILE* stream = std::fopen(path, "wb");
    // setvbuf has to come before any other operation on the stream.
    if (stream != nullptr) std::setvbuf(stream, buffer, _IOFBF, buffer_size);
    return stream;
}

bool names_open_file(const char* name, int fd) {
    char path[path_max];
    struct stat named;
    struct stat open_file;
    if (fd < 0 || !host_path(path, name)) return false;
    if (stat(path, &named) != 0 || fstat(fd, &open_file) != 0) return false;
    // Device and inode together identify a file, so another spelling or a link to it matches too.
    return named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}
