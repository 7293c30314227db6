// What the report draws from the program model, as data: the tidied
// descriptions, the report's own marks (the entries it has expanded and the
// name the root stands for), the lines of the module tree and of the
// unused-section chapter, and the unperformed sections. The tables are only
// read. report/report.cpp renders a drawing into the document; another
// output can read it as it is.
#pragma once

#include "scan/program_model.h"
#include "scan/tables.h"

// Depth limit under which print_tree never collects an entry.
constexpr int unlimited_depth = 999;

// More entries than this, the root counted, and the tree is drawn in parts:
// the root with its first level, then each first-level section on its own.
constexpr int single_tree_max = 180;

enum drawn_kind {
    drawn_entry,  // an entry's line
    drawn_blank,  // the empty line before and after each part of a split tree
};

struct drawn_line {
    drawn_kind kind;
    int entry;        // the PERFORM-table entry drawn (0: the root)
    int depth;        // its indentation
    const char* name; // the callee, or for the root the name it stands for
    int description;  // the SECTION-table entry that describes it, or -1
    // The name was expanded on an earlier line of the report (a section
    // performed from several places): what it performs was drawn from
    // there, and this line shows at most what was still left.
    bool repeated;
};

// Every print_tree call draws one line, and a split tree adds a blank line
// per part. Over one report there are at most: the root's line, 899 first-
// level lines of a split tree, 899 parts with their blank lines and their
// first lines, 899 expansions as a child (each entry is expanded as a child
// once) and 900 trees of the unused chapter: fewer than 5 per slot.
constexpr int drawn_lines_max = 5 * perform_slots;

// By name number, from entries 1 .. perform_last and the SECTION table: the
// entries the name calls, in table order (a chain through next_child),
// whether it is the callee of one, and its first description.
struct tree_index {
    bool name_expanded[name_capacity];  // the name's subtree has been drawn
    int first_child[name_capacity];
    int last_child[name_capacity];
    int next_child[perform_slots];
    bool is_callee[name_capacity];
    int first_description[name_capacity];
};

// The three console counts of a written report: the document's lines from
// the title to the module tree, then the module tree chapter's and the
// unused chapter's.
struct report_counts {
    int parts;
    int module_tree;
    int unused;
};

struct report_drawing {
    const reference_tables* tables;

    // The description tidy: the tidied description of SECTION entry k is
    // its desc from byte desc_start[k] on.
    int desc_start[section_slots];

    tree_index index;

    // The report's marks. An expanded entry has had its subtree drawn; it
    // no longer counts as its caller's child. The root stands for the
    // program in the module tree and for the starting section of each tree
    // of the unused chapter; it keeps the last of these.
    bool expanded[perform_slots];
    const char* root_name;
    int root_number;

    // lines[0, tree_end) are the module tree's, the rest the unused
    // chapter's trees.
    drawn_line lines[drawn_lines_max];
    int line_count;
    int tree_end;

    bool unused_written;  // the unused-section chapter is written
    int unperformed[section_slots];  // SECTION entries listed in it
    int unperformed_count;

    report_counts counts;  // set when the drawing is written
};

// The description tidy: a description that begins with its section's own
// name loses the name and the blanks after it.
void tidy_descriptions(report_drawing& d);

inline const char* tidied_description(const report_drawing& d, int k) {
    return d.tables->section_table[k].desc + d.desc_start[k];
}

// Indexes the tables for the trees (after the tidy, before the trees).
void index_tables(report_drawing& d);

// Draws entry and, below depth_limit, expands it: marks it and draws the
// entries its callee performs that are not expanded yet beneath it, depth
// first, in table order. At the depth limit the entry is collected in
// leaves instead. tree_depth is the depth the entry is drawn at.
struct tree_walk {
    report_drawing& d;
    int tree_depth;
    int* leaves;
    int leaf_count;
};
void print_tree(tree_walk& walk, int entry, int depth_limit);

// The module tree: from the root, standing for the program.
void draw_module_tree(report_drawing& d);

// The unused-section chapter, from the marks the module tree left.
void draw_unused_sections(report_drawing& d);

// The whole drawing of a model: tidy, index, module tree, unused chapter.
void draw_report(report_drawing& d, const program_model& model);
// The same drawing of tables filled by another reader than the scan.
void draw_tables(report_drawing& d, const reference_tables& t);

// Whether the name (by its number) is the caller of an entry not expanded
// or the callee of an entry 0 .. perform_last, the root standing for the
// name it stands for now.
bool is_caller_or_callee(const report_drawing& d, int name);
