// A module tree drawn from relations another reader found: the same
// drawing rules as vantrel's document (repeated entries, unreached trees,
// unperformed procedures, a tree drawn in parts above 180 entries), run on
// the core's own tables. Only procedure_tree.cpp includes the core.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "map/program_data.h"

struct report_drawing;  // the core's drawing (report/drawing.h), known to the seam's files only

namespace vmap {

// One relation: caller performs (or calls) callee. A CALL's callee is
// "[" target "]"; an entry whose caller is the root is one of its children.
struct tree_entry {
    std::string caller;
    std::string callee;
    entry_kind kind = entry_kind::perform;
};

struct procedure_tree_input {
    std::string root;                   // the name the root stands for: the program
    std::vector<tree_entry> entries;    // in source order; repeated pairs count once
    std::vector<section_entry> described;  // procedures with a description, in source order
};

// The most relations (besides the root) and described procedures the
// core's tables hold.
constexpr size_t tree_entries_max = 899;
constexpr size_t tree_described_max = 500;

struct procedure_tree {
    bool drawn = false;
    std::string not_drawn;  // why not: a table of the core would overflow
    std::vector<tree_line> tree;          // the module tree
    std::vector<tree_line> unused_trees;  // the trees of what the module tree does not reach
    std::vector<section_entry> unperformed;  // described procedures no relation names
};

// Lines [from, to) of the core's drawing as the map keeps them: blank lines
// left out, a tree counted at each line of depth 0, each name and
// description given by name_of (the drawn name) and desc_of (the SECTION
// table's index). in_unused: a tree's root stands for a performing
// procedure, not for the program. For the seam's files, which hold a
// drawing.
std::vector<tree_line> drawn_lines(const report_drawing& d, int from, int to, bool in_unused,
                                   const std::function<std::string(const char*)>& name_of,
                                   const std::function<std::string(int)>& desc_of);

// Draws the tree. Names of any length are drawn whole (the core's tables
// hold 31 bytes: longer ones are drawn under a stand-in and given back).
procedure_tree draw_procedure_tree(const procedure_tree_input& in);

struct procedure_drawing;  // the core's tables and drawing, about 300 KB

// The same drawing with one set of the core's tables, made once and reset
// for each tree (as vantrel resets them for each source): a reading thread
// keeps one for all its programs. Gives what draw_procedure_tree gives.
class procedure_drawer {
public:
    procedure_drawer();
    ~procedure_drawer();
    procedure_drawer(const procedure_drawer&) = delete;
    procedure_drawer& operator=(const procedure_drawer&) = delete;
    procedure_tree draw(const procedure_tree_input& in);

private:
    std::unique_ptr<procedure_drawing> core_;
};

}  // namespace vmap
