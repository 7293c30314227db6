/*
 * Renders a finished drawing into the document and shows three line counts on the console.
 * write_report has the drawing made first, then writes the dumps, the module tree and the unused
 * chapter from it. They share doc.doc_line_count, which each of the two chapters sets back to zero
 * at its start, so a count has to be taken before the next chapter begins. Lines are put together
 * in doc.doc_text and written in one piece.
 */
#include "report/report.h"

#include "report/texts.h"

namespace {

// One text for the line: the indentation, the name (held back like a debug
// line when it begins with "?", unless -M), the description and the line
// feed. No name or description holds a line feed (lines are cut at it), so
// the line counts once.
void write_drawn_line(document& doc, const report_drawing& d, const drawn_line& l) {
    // A blank line returns here, before its depth, name or description is looked at.
    if (l.kind == drawn_blank) {
        write_doc_text(doc, "\n");
        return;
    }
    size_t end = add_doc_blanks(doc, 0, static_cast<size_t>(l.depth));
    if (doc.debug_lines || l.name[0] != '?') end = add_doc_text(doc, end, l.name);
    // The description is an index into the section table, so 0 is a valid one and only a negative
    // value means none. With depth 2, name A and description x the line is two blanks, then "A
    // (x)".
    if (l.description >= 0) {
        end = add_doc_text(doc, end, TEXT_TREE_DESC_OPEN);
        end = add_doc_text(doc, end, tidied_description(d, l.description));
        end = add_doc_text(doc, end, TEXT_TREE_DESC_CLOSE);
    }
    end = add_doc_text(doc, end, "\n");
    write_doc_bytes(doc, doc.doc_text, end);
}

void write_unperformed_section(document& doc, const report_drawing& d, int k) {
    size_t end = add_doc_text(doc, 0, d.tables->section_table[k].name);
    end = add_doc_text(doc, end, TEXT_UNUSED_ENTRY_OPEN);
    end = add_doc_text(doc, end, tidied_description(d, k));
    end = add_doc_text(doc, end, TEXT_UNUSED_ENTRY_CLOSE);
    write_doc_bytes(doc, doc.doc_text, end);
}

}  // namespace

void write_table_dumps(document& doc, const report_drawing& d) {
    if (!doc.debug_lines) return;  // debug lines only
    const reference_tables& t = *d.tables;
    // The dump comes before the tree: no entry is expanded yet.
    const char not_expanded = '0';
    // perform_last is the index of the last entry, hence <=; at -1 nothing is dumped.
    // section_count below is a true count, hence <.
    for (int i = 0; i <= t.perform_last; ++i) {
        const perform_entry& e = t.perform_table[i];
        write_doc_format(doc, FORMAT_DEBUG_PERFORM_ENTRY, i, e.caller, e.callee, not_expanded);
    }
    for (int k = 0; k < t.section_count; ++k)
        write_doc_format(doc, FORMAT_DEBUG_SECTION_ENTRY, k, t.section_table[k].name, tidied_description(d, k));
}

int write_module_tree(document& doc, const console_sink& console, const report_drawing& d) {
    // Shows the count gathered before this chapter, so it must stay ahead of the reset two lines
    // down.
    console_format(console, FORMAT_PARTS_COUNT, doc.doc_line_count);
    console_text(console, TEXT_TREE_LABEL);
    doc.doc_line_count = 0;
    write_doc_text(doc, TEXT_TREE_HEADING);
    // d.lines holds both chapters: the tree is 0 .. tree_end - 1, and the unused trees run from
    // tree_end to line_count - 1.
    for (int i = 0; i < d.tree_end; ++i) write_drawn_line(doc, d, d.lines[i]);
    console_format(console, FORMAT_CHAPTER_COUNT, doc.doc_line_count);
    return doc.doc_line_count;
}

int write_unused_sections(document& doc, const console_sink& console, const report_drawing& d) {
    console_text(console, TEXT_UNUSED_LABEL);
    doc.doc_line_count = 0;
    // With nothing unused the heading is left out too, and the chapter counts 0 lines.
    if (d.unused_written) {
        write_doc_text(doc, "\n\n\n");
        write_doc_text(doc, TEXT_UNUSED_HEADING);
        for (int i = d.tree_end; i < d.line_count; ++i) write_drawn_line(doc, d, d.lines[i]);
        for (int j = 0; j < d.unperformed_count; ++j) write_unperformed_section(doc, d, d.unperformed[j]);
    }
    console_format(console, FORMAT_CHAPTER_COUNT, doc.doc_line_count);
    return doc.doc_line_count;
}

void write_report(document& doc, const console_sink& console, const program_model& model, report_drawing& drawing) {
    draw_report(drawing, model);
    write_table_dumps(doc, drawing);
    // Taken after the dumps and before write_module_tree resets the counter, so it equals the
    // parts count shown on the console.
    drawing.counts.parts = doc.doc_line_count;
    drawing.counts.module_tree = write_module_tree(doc, console, drawing);
    drawing.counts.unused = write_unused_sections(doc, console, drawing);
}
