#include "map/file_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace vmap {

namespace {

// Files made per hold of the lock by make_all: few enough that a writer
// that needs the lock gets it soon.
constexpr size_t files_per_hold = 16;

// mknod makes an empty file without opening it (13 us a file against 15
// for open and close, in a folder of 30,000); where it cannot, the file is
// made, or emptied, by open.
int make_file(int folder, const std::string& name) {
    if (mknodat(folder, name.c_str(), S_IFREG | 0666, 0) == 0) return 0;
    const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    return close(fd) == 0 ? 0 : errno;
}

}  // namespace

file_maker::file_maker(const std::string& folder, std::vector<std::string> names)
    : folder_(folder), names_(std::move(names)), errors_(names_.size(), 0) {
    folder_fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) folder_error_ = errno;
}

file_maker::~file_maker() {
    if (folder_fd_ >= 0) close(folder_fd_);
}

std::string file_maker::path(size_t file) const { return (std::filesystem::path(folder_) / names_[file]).string(); }

void file_maker::make_through(size_t last) {
    for (size_t k = made_.load(std::memory_order_relaxed); k <= last; ++k) {
        errors_[k] = folder_fd_ < 0 ? folder_error_ : make_file(folder_fd_, names_[k]);
        made_.store(k + 1, std::memory_order_release);
    }
}

void file_maker::make_all(const std::atomic<bool>& stop) noexcept {
    while (!stop.load()) {
        std::lock_guard<std::mutex> hold(making_);
        const size_t from = made_.load(std::memory_order_relaxed);
        if (from >= names_.size()) return;
        make_through(std::min(names_.size(), from + files_per_hold) - 1);
    }
}

int file_maker::open_made(size_t file) {
    if (made_.load(std::memory_order_acquire) <= file) {
        std::lock_guard<std::mutex> hold(making_);
        make_through(file);
    }
    if (errors_[file] != 0) {
        errno = errors_[file];
        return -1;
    }
    return openat(folder_fd_, names_[file].c_str(), O_WRONLY | O_CLOEXEC);
}

}  // namespace vmap
