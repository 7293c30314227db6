// The module tree and the unused chapter drawn from a copy of the core's
// reference tables, the way the core's report draws them into the document:
// depth first in table order, an entry's caller emptied once it is
// expanded, so that a section performed again is drawn without its
// children. The core's chapter line counts are checked against this
// drawing on every source (from_core.cpp).
#pragma once

#include <vector>

#include "map/program_data.h"

namespace vmap {

struct table_row {
    std::string caller;
    std::string callee;
    int caller_number = 0;
    int callee_number = 0;
};

struct section_row {
    std::string name;
    std::string desc;
    int name_number = 0;
};

struct table_copy {
    std::vector<table_row> entries;  // entry 0 is the root; empty: no PROCEDURE DIVISION
    std::vector<section_row> sections;
    int name_count = 0;    // name numbers are 0 .. name_count - 1; 0 is the empty name
    bool debug = false;    // -M: names beginning with "?" are drawn
};

struct drawing {
    std::vector<tree_line> tree;
    std::vector<tree_line> unused_trees;
    std::vector<section_entry> unperformed;
    int tree_chapter_lines = 0;    // what the core counts for the chapters
    int unused_chapter_lines = 0;
};

// More entries than this, the root counted, and the module tree is drawn
// in parts.
constexpr int single_tree_max = 180;

drawing draw_tables(table_copy tables);

}  // namespace vmap
