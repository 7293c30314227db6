/*
 * Measures moments in wall time and thread CPU time, and turns the spans collected in a phase into
 * lines of text. report() sums first by thread, then by kind of task over all threads, and last
 * empties the spans for the next phase. It reads them without a lock, so no thread may be adding
 * spans meanwhile.
 */
#include "map/task_times.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vmap {

namespace {

double seconds(task_times::clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

task_times::stamp task_times::now() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    // The two fields join into one count: 1 s and 5 ns give 1000000005 ns.
    return {clock::now(), std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec)};
}

std::string task_times::report(const char* phase, clock::time_point origin, clock::time_point start,
                               clock::time_point end) {
    std::string out;
    char line[200];
    const double length = seconds(end - start);
    double busy_all = 0, cpu_all = 0;
    std::vector<span> all;
    for (size_t w = 0; w < spans_.size(); ++w) {
        const std::vector<span>& spans = spans_[w];
        // A thread without tasks gets no line of its own, but still counts among the threads of
        // the phase's total.
        if (spans.empty()) continue;
        double busy = 0, cpu = 0;
        for (const span& s : spans) {
            busy += seconds(s.to - s.from);
            cpu += seconds(s.cpu);
        }
        busy_all += busy;
        cpu_all += cpu;
        std::snprintf(line, sizeof line,
                      "vantrel-map: %s: thread %2zu: %5zu tasks, busy %.3f s, cpu %.3f s, %.3f to %.3f s\n", phase, w,
                      spans.size(), busy, cpu, seconds(spans.front().from - origin), seconds(spans.back().to - origin));
        out += line;
        all.insert(all.end(), spans.begin(), spans.end());
    }
    if (all.empty()) return out;
    std::snprintf(line, sizeof line, "vantrel-map: %s: busy %.3f s, cpu %.3f s, of %zu threads x %.3f s\n", phase,
                  busy_all, cpu_all, spans_.size(), length);
    out += line;
    // Per kind of task, in the order first met: how many, their sum, their
    // CPU time and the longest.
    const auto same = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    // Kinds are compared by their text, since equal literals may have different addresses.
    std::vector<const char*> kinds;
    for (const span& s : all)
        if (std::none_of(kinds.begin(), kinds.end(), [&](const char* k) { return same(k, s.kind); }))
            kinds.push_back(s.kind);
    for (const char* kind : kinds) {
        size_t count = 0;
        double sum = 0, cpu = 0;
        const span* longest = nullptr;
        for (const span& s : all) {
            if (!same(s.kind, kind)) continue;
            ++count;
            sum += seconds(s.to - s.from);
            cpu += seconds(s.cpu);
            // Strictly longer, so the first of equally long tasks is kept. Each kind came from a
            // span in all, so longest is set when the line is written.
            if (longest == nullptr || s.to - s.from > longest->to - longest->from) longest = &s;
        }
        std::snprintf(line, sizeof line,
                      "vantrel-map: %s: %-17s %5zu, %.3f s, cpu %.3f s; longest %zu: %.3f s, %.3f to %.3f s\n",
                      phase, kind, count, sum, cpu, longest->number, seconds(longest->to - longest->from),
                      seconds(longest->from - origin), seconds(longest->to - origin));
        out += line;
    }
    // Keeps one empty list per worker, so the same workers can add again.
    for (std::vector<span>& spans : spans_) spans.clear();
    return out;
}

}  // namespace vmap
