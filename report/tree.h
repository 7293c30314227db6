// The tree printer shared by the module tree and the unused-section chapter.
// It writes one PERFORM-table entry's line and, below the depth limit,
// expands the entry: empties its caller, sets its used flag and draws the
// entries that it performs beneath it, depth first, in table order.
#pragma once

#include "scan/tables.h"

constexpr int unlimited_depth = 999;

// Depth at which print_tree writes its entry; 0 between top-level calls.
extern int tree_depth;
// Entries met at the depth limit, collected instead of expanded.
extern int leaf_list[perform_slots];
extern int leaf_count;

// The children of an entry come from the index that index_tables makes of
// the tables as they stand (write_report makes it before the chapters);
// afterwards a caller may only be emptied and the root renamed.
void print_tree(int entry, int depth_limit, int* leaves);

void index_tables();

// Whether the name (by its number) is the caller or the callee of an entry
// 0 .. perform_last, as the entries stand now (also after print_tree has
// emptied callers).
bool is_caller_or_callee(int name);

void reset_tree_state();
