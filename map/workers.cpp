/*
 * Spreads the sources over forked workers and collects their records by source index. Each worker
 * writes frames, a head and then the encoded record, into its own pipe. The map's process polls
 * the pipes, cuts the bytes back into frames and delivers each record. When a pipe ends or its
 * data is broken, the worker is reaped and what is left of its share goes to a new one. The loop
 * ends once no pipe is open.
 */
#include "map/workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "map/record_codec.h"

namespace vmap {

namespace {

// Sent as raw memory: both ends are the same program after a fork, so the layout agrees. length
// counts the encoded bytes that follow the head.
struct frame_head {
    uint64_t index;
    uint64_t length;
};

// received is also the position in share of the next record expected. Ended workers stay in the
// list with fd -1, so indices into it remain valid.
struct worker {
    pid_t pid = -1;
    int fd = -1;
    std::vector<size_t> share;  // indices into the sources, in reading order
    size_t received = 0;        // records of the share handed back
    std::string buffer;         // bytes read and not yet decoded
};

// A write to a pipe may take only part of the data or be interrupted by a signal, hence the loop.
bool write_all(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Leaves only through _exit, so that exit handlers and stdio buffers inherited from the map do not
// run or flush here. Status 3 means the pipe could not be written, 4 that an exception ended the
// reading.
[[noreturn]] void run_worker(int fd, const std::vector<std::string>& sources, const std::vector<size_t>& share,
                             const core_options& options) {
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        // The core writes its console lines and messages; the map has its own.
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        // If descriptors 0 to 2 were not all open, null_fd may itself be one of them and has to
        // stay.
        if (null_fd > 2) close(null_fd);
    }
    try {
        core_reader reader(options);
        for (size_t index : share) {
            const std::string bytes = encode_record(reader.read(sources[index]));
            const frame_head head{index, bytes.size()};
            if (!write_all(fd, &head, sizeof head) || !write_all(fd, bytes.data(), bytes.size())) _exit(3);
        }
    } catch (...) {
        _exit(4);
    }
    _exit(0);
}

std::string ending(int status) {
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "unknown status";
}

}  // namespace

std::vector<program_data> read_sources(const std::vector<std::string>& sources, const core_options& options,
                                       int jobs, const progress_fn& progress) {
    std::vector<program_data> records(sources.size());
    std::vector<worker> workers;
    size_t done = 0;

    auto spawn = [&](std::vector<size_t> share) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + strerror(errno));
        // Flushed before the fork so that the child does not inherit a copy of pending output.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t map_pid = getpid();
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error(std::string("cannot start a worker: ") + strerror(errno));
        if (pid == 0) {
            // The worker ends with the map, however the map ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the map died before prctl took effect, no signal will come; a changed parent
            // shows it.
            if (getppid() != map_pid) _exit(5);
            close(pipe_fds[0]);
            // Inherited read ends are closed, else another worker's pipe would still have a reader
            // after the map closed its end.
            for (const worker& w : workers)
                if (w.fd >= 0) close(w.fd);
            run_worker(pipe_fds[1], sources, share, options);
        }
        // The map must drop its write end, and before the next fork, or read would never report
        // the end of this worker's pipe.
        close(pipe_fds[1]);
        worker w;
        w.pid = pid;
        w.fd = pipe_fds[0];
        w.share = std::move(share);
        workers.push_back(std::move(w));
    };

    const size_t count = static_cast<size_t>(jobs) < sources.size() ? static_cast<size_t>(jobs) : sources.size();
    for (size_t k = 0; k < count; ++k) {
        std::vector<size_t> share;
        // Dealt out in turn: 7 sources over 3 workers give 0 3 6, 1 4 and 2 5.
        for (size_t i = k; i < sources.size(); i += count) share.push_back(i);
        spawn(std::move(share));
    }

    auto deliver = [&](program_data&& record, size_t index) {
        records[index] = std::move(record);
        ++done;
        if (progress) progress(records[index], done);
    };

    // A worker's share past what it handed back: the first source is the
    // one it was reading; the rest go to a new worker.
    auto finish = [&](size_t w, const std::string& why) {
        std::vector<size_t> rest;
        // Refers into workers, which spawn may reallocate, so rest is copied out before the spawn
        // and dead is not used after it.
        const worker& dead = workers[w];
        if (dead.received < dead.share.size()) {
            // With share 1 4 7 and one record received, source 4 is recorded as unreadable and 7
            // is left over.
            const size_t culprit = dead.share[dead.received];
            program_data lost;
            lost.source = sources[culprit];
            lost.status = read_status::unreadable;
            lost.error = "the reader ended while reading it (" + why + ")";
            deliver(std::move(lost), culprit);
            rest.assign(dead.share.begin() + static_cast<long>(dead.received) + 1, dead.share.end());
        }
        // The new share is shorter by at least the lost source, so repeated deaths still come to
        // an end.
        if (!rest.empty()) spawn(std::move(rest));
    };

    for (;;) {
        // Rebuilt each round, since finish may have added workers and ended ones must drop out;
        // owner leads from a poll slot back to its worker.
        std::vector<pollfd> polled;
        std::vector<size_t> owner;
        for (size_t w = 0; w < workers.size(); ++w) {
            if (workers[w].fd < 0) continue;
            polled.push_back({workers[w].fd, POLLIN, 0});
            owner.push_back(w);
        }
        if (polled.empty()) break;
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + strerror(errno));
        }
        for (size_t p = 0; p < polled.size(); ++p) {
            if (polled[p].revents == 0) continue;
            const size_t w = owner[p];
            char chunk[1 << 16];
            ssize_t n = read(workers[w].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            std::string broken;
            if (n > 0) {
                std::string& buffer = workers[w].buffer;
                buffer.append(chunk, static_cast<size_t>(n));
                size_t at = 0;
                while (broken.empty() && buffer.size() - at >= sizeof(frame_head)) {
                    frame_head head;
                    std::memcpy(&head, buffer.data() + at, sizeof head);
                    // The frame is still incomplete. With 40 bytes held and a 16-byte head
                    // announcing 30, only 24 are there, so the rest is awaited.
                    if (buffer.size() - at - sizeof head < head.length) break;
                    const std::string bytes = buffer.substr(at + sizeof head, head.length);
                    at += sizeof head + head.length;
                    const worker& from = workers[w];
                    // Records must come in share order. This also keeps head.index within records
                    // before it is used there.
                    if (from.received >= from.share.size() || head.index != from.share[from.received]) {
                        broken = "a record out of order";
                        break;
                    }
                    try {
                        program_data record = decode_record(bytes);
                        // Counted only once decoded, so a record that fails to decode leaves its
                        // own source as the one finish gives up.
                        ++workers[w].received;
                        deliver(std::move(record), head.index);
                    } catch (const std::runtime_error& e) {
                        broken = e.what();
                    }
                }
                // Whole frames are dropped; the start of an unfinished one stays for the next
                // read.
                buffer.erase(0, at);
                if (broken.empty()) continue;
                // The worker may still be running, and waitpid below would wait for it.
                kill(workers[w].pid, SIGKILL);
            }
            // The end of the worker's pipe: it finished or died.
            close(workers[w].fd);
            workers[w].fd = -1;
            int status = 0;
            while (waitpid(workers[w].pid, &status, 0) < 0 && errno == EINTR) {
            }
            // A broken stream is the reason reported, as the ending would only show our own
            // SIGKILL.
            finish(w, broken.empty() ? ending(status) : broken);
        }
    }
    return records;
}

}  // namespace vmap
