// What a change reaches: from seed programs along edges (a callee to its
// caller), each program reached once, at its least distance, with one
// shortest path: its parent is the predecessor one step nearer that comes
// first in name order (then the edge's kind in byte order), so that the
// path is the same on every run.
#pragma once

#include <string>
#include <vector>

namespace vmap {

struct reach_edge {
    int from = -1;  // the program changed or reached
    int to = -1;    // the program that it reaches (a caller)
    std::string how;
};

struct reach_seed {
    int program = -1;
    std::string how;  // how the thing changed reaches it (copy, a mode, ...)
};

struct reached {
    int program = -1;
    int distance = 0;  // 0: a seed
    int parent = -1;   // -1: a seed
    std::string how;
};

// The edges arranged once, for many reaches over one map. reach() may be
// called from several threads at once.
class reach_graph {
public:
    // rank[p]: p's position in name order. Edges naming no program are left out.
    reach_graph(std::vector<int> rank, const std::vector<reach_edge>& edges);
    // Seeds: the first for a program counts. The result: by distance, then rank.
    std::vector<reached> reach(const std::vector<reach_seed>& seeds) const;

private:
    std::vector<int> rank_;
    std::vector<std::vector<reach_edge>> out_of_;  // per program, its edges
};

// One reach on a graph made for it.
std::vector<reached> shortest_reach(const std::vector<int>& rank, const std::vector<reach_seed>& seeds,
                                    const std::vector<reach_edge>& edges);

// The paths of one reach: each program's entry found by its number, so that
// a path costs its length. all must outlive it.
class reach_paths {
public:
    explicit reach_paths(const std::vector<reached>& all);
    // The entries from the seed to r, in that order.
    std::vector<const reached*> to(const reached& r) const;

private:
    const std::vector<reached>& all_;
    std::vector<int> at_;  // program -> its entry of all_, -1: not reached
};

}  // namespace vmap
