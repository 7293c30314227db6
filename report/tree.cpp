#include "report/tree.h"

#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "report/report.h"
#include "report/texts.h"

int tree_depth = 0;
int leaf_list[perform_slots];
int leaf_count = 0;

namespace {

// By name number, made by index_tables from entries 1 .. perform_last and
// the SECTION table: the entries the name calls, in table order (a chain
// through next_child), whether it is the callee of one, and its first
// description.
int first_child[name_capacity];
int last_child[name_capacity];
int next_child[perform_slots];
bool is_callee[name_capacity];
int first_description[name_capacity];

// More entries than this, the root counted, and the tree is drawn in parts:
// the root with its first level, then each first-level section on its own.
constexpr int single_tree_max = 180;

// The first description of the section.
const section_entry* find_description(int name) {
    int k = first_description[name];
    return k >= 0 ? &section_table[k] : nullptr;
}

// One text for the line: the indentation, the callee (held back like a
// debug line when it begins with "?", unless -M), the description and the
// line feed, the bytes that writing them one by one gave. No name or
// description holds a line feed (lines are cut at it), so the line counts
// once, as before.
void write_tree_line(const perform_entry& e) {
    size_t end = add_doc_blanks(0, static_cast<size_t>(tree_depth));
    if (debug_flag != 0 || e.callee[0] != '?') end = add_doc_text(end, e.callee);
    if (const section_entry* s = find_description(e.callee_number)) {
        end = add_doc_text(end, TEXT_TREE_DESC_OPEN);
        end = add_doc_text(end, s->desc);
        end = add_doc_text(end, TEXT_TREE_DESC_CLOSE);
    }
    end = add_doc_text(end, "\n");
    write_doc_bytes(doc_text, end);
}

}  // namespace

void index_tables() {
    for (int n = 0; n < name_count; ++n) {
        first_child[n] = -1;
        is_callee[n] = false;
        first_description[n] = -1;
    }
    for (int i = 1; i <= perform_last; ++i) {
        const perform_entry& e = perform_table[i];
        is_callee[e.callee_number] = true;
        if (e.caller[0] == 0) continue;
        const int n = e.caller_number;
        next_child[i] = -1;
        if (first_child[n] < 0)
            first_child[n] = i;
        else
            next_child[last_child[n]] = i;
        last_child[n] = i;
    }
    for (int k = section_count - 1; k >= 0; --k) first_description[section_table[k].name_number] = k;
}

bool is_caller_or_callee(int name) {
    if (perform_last < 0) return false;
    const perform_entry& root = perform_table[0];
    // The root's caller is always empty, so an empty name is always found.
    if (root.caller_number == name || root.callee_number == name) return true;
    if (is_callee[name]) return true;
    for (int i = first_child[name]; i >= 0; i = next_child[i])
        if (perform_table[i].caller[0] != 0) return true;
    return false;
}

void reset_tree_state() {
    tree_depth = 0;
    leaf_count = 0;
}

// Recursion is at most as deep as the table is long (900), and the frame
// holds only the loop state.
void print_tree(int entry, int depth_limit, int* leaves) {
    perform_entry& e = perform_table[entry];
    write_tree_line(e);
    if (tree_depth >= depth_limit) {
        leaves[leaf_count++] = entry;
        return;
    }
    e.caller[0] = 0;
    e.caller_number = empty_name;
    e.used = '1';
    // The entries that e's callee performs, in table order; a caller
    // emptied since the index was made is no longer one.
    for (int i = first_child[e.callee_number]; i >= 0; i = next_child[i]) {
        const perform_entry& child = perform_table[i];
        if (child.caller[0] == 0) continue;
        ++tree_depth;
        print_tree(i, depth_limit, leaves);
        --tree_depth;
    }
}

void write_module_tree() {
    std::printf(FORMAT_PARTS_COUNT, doc_line_count);
    std::fputs(TEXT_TREE_LABEL, stdout);
    doc_line_count = 0;
    write_doc_text(TEXT_TREE_HEADING);
    perform_count = 0;
    tree_depth = 0;
    // The root line is drawn even when perform_last is -1 (a later source
    // of the run without a PROCEDURE DIVISION header): entry 0 then holds
    // the empty name, as it does for such a source when it comes first, so
    // the chapter does not depend on the source's place in the run.
    if (perform_last + 1 <= single_tree_max) {
        print_tree(0, unlimited_depth, leaf_list);
    } else {
        leaf_count = 0;
        print_tree(0, 1, leaf_list);
        for (int j = 0; j < leaf_count; ++j) {
            write_doc_text("\n");
            print_tree(leaf_list[j], unlimited_depth, leaf_list);
        }
        write_doc_text("\n");
    }
    std::printf(FORMAT_CHAPTER_COUNT, doc_line_count);
}
