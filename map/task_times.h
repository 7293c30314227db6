// For measuring the run's schedule (VANTREL_MAP_TIMINGS): the spans of the
// tasks each thread of the pool took, and per phase a report of how busy
// each thread was, when it began and ended, and the longest tasks. Each
// span also holds the CPU time its thread spent in it: where that falls
// short of the span, the thread waited (for a lock, the disk, or a core).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vmap {

class task_times {
public:
    using clock = std::chrono::steady_clock;
    // A moment on the clock, and the calling thread's CPU time then.
    struct stamp {
        clock::time_point wall;
        std::chrono::nanoseconds cpu;
    };
    static stamp now();

    struct span {
        const char* kind;  // a string literal: what the task was
        size_t number;     // which of its kind
        clock::time_point from, to;
        std::chrono::nanoseconds cpu;  // of its thread, from to to
    };

    // Room for workers threads' spans: each thread adds only its own, so
    // adding takes no lock.
    explicit task_times(size_t workers) : spans_(workers) {}

    void add(size_t worker, const char* kind, size_t number, const stamp& from) {
        if (worker >= spans_.size()) return;
        const stamp to = now();
        spans_[worker].push_back({kind, number, from.wall, to.wall, to.cpu - from.cpu});
    }

    // The phase from start to end: one line per thread (busy seconds and
    // CPU seconds in its tasks, its first and last task's times since
    // origin), and per kind of task their count, sum, CPU sum and the
    // longest one. Empty when no task was timed. The
    // spans are then forgotten.
    std::string report(const char* phase, clock::time_point origin, clock::time_point start, clock::time_point end);

private:
    std::vector<std::vector<span>> spans_;
};

}  // namespace vmap
