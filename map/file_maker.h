// The files of a site, made ahead of their writing. Making a file takes its
// folder's lock in the kernel, one file at a time; threads that wait there
// spin, and threads that wait for each other to make their own files idle.
// Here one thread makes all the files in the order they are written
// (make_all) while the others build pages, and a writer opens its file as
// made. A writer that comes to a file before it is made makes the files up
// to it itself, so nothing waits on a thread that makes none.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vmap {

class file_maker {
public:
    // names: the files in folder, in the order they are written; each is
    // made empty.
    file_maker(const std::string& folder, std::vector<std::string> names);
    ~file_maker();
    file_maker(const file_maker&) = delete;
    file_maker& operator=(const file_maker&) = delete;

    size_t size() const { return names_.size(); }
    // The file's path (folder/name), for messages.
    std::string path(size_t file) const;

    // Makes the files not made yet, in order, until all are or stop is set.
    // Throws nothing: it runs between the start of a batch and its wait.
    void make_all(const std::atomic<bool>& stop) noexcept;

    // The made file opened for writing, or -1 with errno set: the error
    // its making failed with, or its opening's. The file is made here,
    // with those before it, when it was not yet.
    int open_made(size_t file);

private:
    // Makes the files from made_ through last; under making_.
    void make_through(size_t last);

    const std::string folder_;
    const std::vector<std::string> names_;
    int folder_fd_ = -1;
    int folder_error_ = 0;     // why the folder could not be opened
    std::vector<int> errors_;  // per file, once made: 0 or errno
    std::mutex making_;
    std::atomic<size_t> made_{0};  // the files before it are made
};

}  // namespace vmap
