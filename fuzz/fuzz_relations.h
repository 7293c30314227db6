#pragma once

// Relations between the outputs of two runs of the same input that differ
// in one option or in the line ends of the source, and the forms that every
// line of standard error must have. Each check returns nullptr when the
// relation holds, else a short text saying what broke.
#include <cstddef>

struct byte_view {
    const char* data;
    size_t size;
};

// The document without -M equals the one with -M less the texts that begin
// with "?": before the module tree, whole lines; in the module tree and the
// unused-section chapter, the name of a tree line (the line stays) and the
// whole line of an unperformed section. completed: the run wrote its
// chapters (a stopped run's document has no tree). The lines taken out
// before the tree and in the chapters are counted for the console check.
const char* check_debug_document(byte_view with_debug, byte_view without, bool completed, int* dropped_before_tree,
                                 int* dropped_in_chapters);

// What every finished document's chapters hold, whatever the input:
//   - no description begins with a blank (comment texts lose their leading
//     framing, and a description that begins with its section's name loses
//     the blanks after the name too);
//   - no two lines under the same tree line are the same (a PERFORM or CALL
//     pair is recorded once);
//   - no tree of the unused-section chapter starts with the program's name
//     (the module tree expands everything the program performs).
const char* check_chapters(byte_view document);

// What a finished document of one program keeps (nullptr for a document
// that holds more, or fewer, than one module tree):
//   - with counts (the console's three for this document, or nullptr):
//     each is the texts that end a line in its part;
//   - with the table dumps (-M): the unused-section heading has an entry
//     under it (without -M the entries whose name begins with "?" are held
//     back, and it may stand alone), every name in the module tree is the callee
//     of an entry of the PERFORM table, and a chapter line shows a
//     description exactly when the SECTION table holds its name: in the
//     trees its first entry's, on an unperformed section's line its own.
const char* check_document_rules(byte_view document, const int* counts);

// The console's three counts (parts list, module tree, unused sections),
// when it shows exactly one of each.
bool console_counts(byte_view console, int counts[3]);

// The console of a run with -M against the same run without it: the same
// lines but for the counts of the parts list and of the unused-section
// chapter, which may only grow; their growth is returned.
const char* check_debug_console(byte_view with_debug, byte_view without, int* parts_growth, int* unused_growth);

// The document without -G is the one with -G plus its title lines (each one
// of titles, a line "@TITLE=name").
const char* check_title_document(byte_view titled, byte_view untitled, const char* const* titles, int title_count);

// The console without -G: the same lines, each parts-list count one higher.
const char* check_title_console(byte_view titled, byte_view untitled);

// Standard error, line by line: a bad option, the open or write failure of
// a source, member or document with the system's text, or the full-table
// stop (its last line, without a line feed). The counts of the kinds seen
// are returned for the caller to hold against the exit status.
struct error_kinds {
    int bad_option;
    int source_open;
    int member_open;
    int document_write;
    int table_full;
};
const char* check_error_lines(byte_view errors, error_kinds* kinds);

// Two byte strings that must be equal but for the bytes where a holds
// from_byte and b holds to_byte right after the text after (the harness's
// two copy libraries differ in one letter of their names).
bool equal_but_for(byte_view a, byte_view b, const char* after, char from_byte, char to_byte);
