#include "report/drawing.h"

#include <cstring>

void tidy_descriptions(report_drawing& d) {
    const reference_tables& t = *d.tables;
    for (int k = 0; k < t.section_count; ++k) {
        const section_entry& s = t.section_table[k];
        const size_t n = std::strlen(s.name);
        int start = 0;
        if (std::strncmp(s.desc, s.name, n) == 0) {
            start = static_cast<int>(n);
            while (s.desc[start] == ' ') ++start;
        }
        d.desc_start[k] = start;
    }
}

void index_tables(report_drawing& d) {
    const reference_tables& t = *d.tables;
    tree_index& x = d.index;
    for (int n = 0; n < t.name_count; ++n) {
        x.name_expanded[n] = false;
        x.first_child[n] = -1;
        x.is_callee[n] = false;
        x.first_description[n] = -1;
    }
    for (int i = 1; i <= t.perform_last; ++i) {
        const perform_entry& e = t.perform_table[i];
        x.is_callee[e.callee_number] = true;
        if (e.caller[0] == 0) continue;  // never a child
        const int n = e.caller_number;
        x.next_child[i] = -1;
        if (x.first_child[n] < 0)
            x.first_child[n] = i;
        else
            x.next_child[x.last_child[n]] = i;
        x.last_child[n] = i;
    }
    for (int k = t.section_count - 1; k >= 0; --k) x.first_description[t.section_table[k].name_number] = k;
}

bool is_caller_or_callee(const report_drawing& d, int name) {
    if (d.tables->perform_last < 0) return false;
    // The root's caller is always empty, so an empty name is always found.
    if (name == empty_name || d.root_number == name) return true;
    if (d.index.is_callee[name]) return true;
    for (int i = d.index.first_child[name]; i >= 0; i = d.index.next_child[i])
        if (!d.expanded[i]) return true;
    return false;
}

namespace {

void add_line(report_drawing& d, drawn_kind kind, int entry, int depth, const char* name, int number) {
    if (d.line_count == drawn_lines_max) return;  // cannot happen (see drawn_lines_max)
    const bool entry_line = kind == drawn_entry;
    const int description = entry_line ? d.index.first_description[number] : -1;
    const bool repeated = entry_line && number != empty_name && d.index.name_expanded[number];
    d.lines[d.line_count++] = drawn_line{kind, entry, depth, name, description, repeated};
}

}  // namespace

// Recursion is at most as deep as the table is long (900), and the frame
// holds only the loop state.
void print_tree(tree_walk& walk, int entry, int depth_limit) {
    report_drawing& d = walk.d;
    const perform_entry& e = d.tables->perform_table[entry];
    const int number = entry == 0 ? d.root_number : e.callee_number;
    add_line(d, drawn_entry, entry, walk.tree_depth, entry == 0 ? d.root_name : e.callee, number);
    if (walk.tree_depth >= depth_limit) {
        walk.leaves[walk.leaf_count++] = entry;
        return;
    }
    d.expanded[entry] = true;
    d.index.name_expanded[number] = true;
    for (int i = d.index.first_child[number]; i >= 0; i = d.index.next_child[i]) {
        if (d.expanded[i]) continue;
        ++walk.tree_depth;
        print_tree(walk, i, depth_limit);
        --walk.tree_depth;
    }
}

void draw_module_tree(report_drawing& d) {
    const reference_tables& t = *d.tables;
    const int last = t.perform_last;
    // The root line is drawn even when perform_last is -1 (a later source
    // of the run without a PROCEDURE DIVISION header): entry 0 then holds
    // the empty name, as it does for such a source when it comes first, so
    // the chapter does not depend on the source's place in the run.
    if (last + 1 <= single_tree_max) {
        tree_walk walk{d, 0, nullptr, 0};
        print_tree(walk, 0, unlimited_depth);
    } else {
        int leaves[perform_slots];
        tree_walk walk{d, 0, leaves, 0};
        print_tree(walk, 0, 1);
        for (int j = 0; j < walk.leaf_count; ++j) {
            add_line(d, drawn_blank, -1, 0, "", empty_name);
            print_tree(walk, leaves[j], unlimited_depth);
        }
        add_line(d, drawn_blank, -1, 0, "", empty_name);
    }
    d.tree_end = d.line_count;
}

void draw_unused_sections(report_drawing& d) {
    const reference_tables& t = *d.tables;
    bool unreached = false;
    for (int i = 0; i <= t.perform_last && !unreached; ++i) unreached = !d.expanded[i];
    bool unperformed = false;
    for (int k = 0; k < t.section_count && !unperformed; ++k)
        unperformed = !is_caller_or_callee(d, t.section_table[k].name_number);
    d.unused_written = unreached || unperformed;
    d.unperformed_count = 0;
    if (!d.unused_written) return;

    // A tree from the performer of every entry still unreached, the root
    // standing in for that performer.
    for (int j = 0; j <= t.perform_last; ++j) {
        if (d.expanded[j]) continue;
        d.root_name = t.perform_table[j].caller;
        d.root_number = t.perform_table[j].caller_number;
        tree_walk walk{d, 0, nullptr, 0};
        print_tree(walk, 0, unlimited_depth);
    }
    for (int k = 0; k < t.section_count; ++k)
        if (!is_caller_or_callee(d, t.section_table[k].name_number)) d.unperformed[d.unperformed_count++] = k;
}

void draw_report(report_drawing& d, const program_model& model) { draw_tables(d, *model.tables); }

void draw_tables(report_drawing& d, const reference_tables& t) {
    d.tables = &t;
    d.line_count = 0;
    d.tree_end = 0;
    d.unused_written = false;
    d.unperformed_count = 0;
    for (int i = 0; i <= t.perform_last; ++i) d.expanded[i] = false;
    d.root_name = t.perform_table[0].callee;
    d.root_number = t.perform_table[0].callee_number;
    tidy_descriptions(d);
    index_tables(d);
    draw_module_tree(d);
    draw_unused_sections(d);
}
