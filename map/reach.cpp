/*
 * Breadth-first search over a graph whose edges are grouped by the program they leave, giving each
 * program reached a distance and one parent. The graph is not changed by a search: reach() keeps
 * its working state in locals, so one graph serves many seed lists. reach_paths then indexes a
 * finished result by program number and follows the parent links back towards a seed, handing out
 * pointers into that result.
 */
#include "map/reach.h"

#include <algorithm>
#include <utility>

namespace vmap {

// rank_ is declared before out_of_, so it is already filled when out_of_ takes its size; the
// parameter itself has been moved from by then.
reach_graph::reach_graph(std::vector<int> rank, const std::vector<reach_edge>& edges)
    : rank_(std::move(rank)), out_of_(rank_.size()) {
    const size_t n = rank_.size();
    for (const reach_edge& e : edges)
        if (e.from >= 0 && e.to >= 0 && static_cast<size_t>(e.from) < n && static_cast<size_t>(e.to) < n)
            out_of_[static_cast<size_t>(e.from)].push_back(e);
}

std::vector<reached> shortest_reach(const std::vector<int>& rank, const std::vector<reach_seed>& seeds,
                                    const std::vector<reach_edge>& edges) {
    return reach_graph(rank, edges).reach(seeds);
}

std::vector<reached> reach_graph::reach(const std::vector<reach_seed>& seeds) const {
    const std::vector<int>& rank = rank_;
    const size_t n = rank.size();
    std::vector<int> at(n, -1);  // index into result
    std::vector<reached> result;
    for (const reach_seed& s : seeds) {
        if (s.program < 0 || static_cast<size_t>(s.program) >= n || at[static_cast<size_t>(s.program)] >= 0) continue;
        at[static_cast<size_t>(s.program)] = static_cast<int>(result.size());
        result.push_back({s.program, 0, -1, s.how});
    }
    const auto by_rank = [&](const reached& a, const reached& b) {
        return rank[static_cast<size_t>(a.program)] < rank[static_cast<size_t>(b.program)];
    };
    std::sort(result.begin(), result.end(), by_rank);
    // The sort moved entries, so at is written again to keep at[p] the place of p in result.
    for (size_t i = 0; i < result.size(); ++i) at[static_cast<size_t>(result[i].program)] = static_cast<int>(i);
    // Level by level: the frontier in name order, so the first predecessor
    // to reach a program is its parent; a later one of the same rank can
    // only replace it with an edge kind earlier in byte order.
    size_t level_begin = 0;
    // With seeds A (rank 0) and B (rank 1) both leading to C, A is expanded first and becomes C's
    // parent at distance 1; B's edge then finds C taken. The loop ends after a level that adds
    // nothing.
    for (int distance = 1; level_begin < result.size(); ++distance) {
        const size_t level_end = result.size();
        for (size_t i = level_begin; i < level_end; ++i) {
            // A copy, since the push_back below may reallocate result and leave a reference
            // dangling.
            const reached parent = result[i];
            for (const reach_edge& e : out_of_[static_cast<size_t>(parent.program)]) {
                int& slot = at[static_cast<size_t>(e.to)];
                if (slot < 0) {
                    slot = static_cast<int>(result.size());
                    result.push_back({e.to, distance, parent.program, e.how});
                } else if (static_cast<size_t>(slot) >= level_end) {
                    reached& r = result[static_cast<size_t>(slot)];
                    if (r.parent == parent.program && e.how < r.how) r.how = e.how;
                }
            }
        }
        // Only the new level is sorted: earlier ones are final, and this order decides the parents
        // in the next.
        std::sort(result.begin() + static_cast<long>(level_end), result.end(), by_rank);
        for (size_t i = level_end; i < result.size(); ++i) at[static_cast<size_t>(result[i].program)] = static_cast<int>(i);
        level_begin = level_end;
    }
    return result;
}

reach_paths::reach_paths(const std::vector<reached>& all) : all_(all) {
    for (size_t i = 0; i < all.size(); ++i) {
        const int p = all[i].program;
        if (p < 0) continue;
        if (static_cast<size_t>(p) >= at_.size()) at_.resize(static_cast<size_t>(p) + 1, -1);
        at_[static_cast<size_t>(p)] = static_cast<int>(i);
    }
}

std::vector<const reached*> reach_paths::to(const reached& r) const {
    std::vector<const reached*> path{&r};
    // The size test ends the walk even if parent links form a loop.
    while (path.back()->parent >= 0 && path.size() <= all_.size()) {
        const size_t parent = static_cast<size_t>(path.back()->parent);
        if (parent >= at_.size() || at_[parent] < 0) break;
        path.push_back(&all_[static_cast<size_t>(at_[parent])]);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace vmap
