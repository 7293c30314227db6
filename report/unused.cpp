/*
 * Writes the chapter of code that the module tree did not reach: first trees for unreached PERFORM
 * entries, then sections nobody performs. It works on the global tables and relies on the used
 * flags and emptied callers that print_tree leaves, so the module tree has to be printed and
 * index_tables run beforehand. The root entry is overwritten on the way.
 */
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "report/report.h"
#include "report/texts.h"
#include "report/tree.h"
#include "scan/tables.h"

namespace {

bool has_unreached_entry() {
    for (int i = 0; i <= perform_last; ++i)
        if (perform_table[i].used == '0') return true;
    return false;
}

bool has_unperformed_section() {
    for (int k = 0; k < section_count; ++k)
        if (!is_caller_or_callee(section_table[k].name_number)) return true;
    return false;
}

// Draws a tree from the performer of every entry still unreached, the root
// entry standing in for that performer.
void write_unreached_trees() {
    perform_entry& root = perform_table[0];
    for (int j = 0; j <= perform_last; ++j) {
        // Tested afresh on each turn, because a tree marks all it draws: if entries 5 and 7 have
        // the same caller, the tree made for 5 also draws 7, and 7 is skipped.
        if (perform_table[j].used != '0') continue;
        std::memmove(root.callee, perform_table[j].caller, sizeof root.callee);
        // print_tree finds children by number, so the number must change together with the name.
        root.callee_number = perform_table[j].caller_number;
        tree_depth = 0;
        print_tree(0, unlimited_depth, leaf_list);
    }
}

void write_unperformed_sections() {
    for (int k = 0; k < section_count; ++k) {
        const section_entry& s = section_table[k];
        // Asked after the trees have emptied callers and renamed the root, so the answer is for
        // the tables as they stand now; swapping the two steps could change the list.
        if (is_caller_or_callee(s.name_number)) continue;
        size_t end = add_doc_text(0, s.name);
        end = add_doc_text(end, TEXT_UNUSED_ENTRY_OPEN);
        end = add_doc_text(end, s.desc);
        end = add_doc_text(end, TEXT_UNUSED_ENTRY_CLOSE);
        write_doc_bytes(doc_text, end);
    }
}

}  // namespace

void write_unused_sections() {
    std::fputs(TEXT_UNUSED_LABEL, stdout);
    doc_line_count = 0;
    if (has_unreached_entry() || has_unperformed_section()) {
        write_doc_text("\n\n\n");
        write_doc_text(TEXT_UNUSED_HEADING);
        write_unreached_trees();
        write_unperformed_sections();
    }
    std::printf(FORMAT_CHAPTER_COUNT, doc_line_count);
}
