// For measuring the run's schedule (VANTREL_MAP_TIMINGS): the spans of the
// tasks each thread of the pool took, and per phase a report of how busy
// each thread was, when it began and ended, and the longest tasks.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vmap {

class task_times {
public:
    using clock = std::chrono::steady_clock;
    struct span {
        const char* kind;  // a string literal: what the task was
        size_t number;     // which of its kind
        clock::time_point from, to;
    };

    // Room for workers threads' spans: each thread adds only its own, so
    // adding takes no lock.
    explicit task_times(size_t workers) : spans_(workers) {}

    void add(size_t worker, const char* kind, size_t number, clock::time_point from) {
        if (worker < spans_.size()) spans_[worker].push_back({kind, number, from, clock::now()});
    }

    // The phase from start to end: one line per thread (busy seconds, its
    // first and last task's times since origin), and per kind of task their
    // count, sum and the longest one. Empty when no task was timed. The
    // spans are then forgotten.
    std::string report(const char* phase, clock::time_point origin, clock::time_point start, clock::time_point end);

private:
    std::vector<std::vector<span>> spans_;
};

}  // namespace vmap
