// Where the faithful reading and vantrel's own scan must give the same
// facts, and the faithful facts put in the terms of vantrel's tables.
//
// vantrel's scan reads a source narrowly, line by line: keywords in upper
// case found by a byte search (also in literals), the word after each one
// on the same line, sections only, no member's text, names cut at 31
// bytes. must_agree names the first thing in a source that one of the two
// readings reads otherwise; where it names none, project() of the faithful
// facts gives vantrel's tables exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cobol/facts.h"
#include "cobol/member_lookup.h"
#include "cobol/source_lines.h"

namespace cobol {

// Why the two readings may differ on a source; none: they must agree.
enum class disagreement {
    none,
    stray_byte,             // a NUL, an end-of-file mark or a CR not before LF
    long_line,              // over 255 bytes: vantrel's reader splits it
    tab,                    // expanded by the faithful reading only
    past_margin,            // text past column 72 (default, hit), or the IBM cut halving a pair
    odd_indicator,          // column 7 neither blank, "*", "/", "-", "$" nor D
    directive,              // a compiler directive in the PROCEDURE DIVISION: code to vantrel only
    slash_comment,          // a "/" line with text: a comment to one, skipped by the other
    verbatim_mark,          // "@" in column 8 of a comment: vantrel copies lines verbatim
    programs,               // not exactly one program
    table_full,             // more than vantrel's tables hold: it stops
    copied_code,            // facts of the program stand in a member
    nested_copy,            // a member copies another
    copy_form,              // COPY of a literal or OF/IN a library
    replace,                // REPLACE changes the text the faithful reading reads
    no_procedure_division,
    declaratives,
    lower_case_keyword,
    keyword_in_literal,     // vantrel's byte search finds a keyword no word stands for
    keyword_glued,          // a keyword with no blank before or after it
    two_on_a_line,          // vantrel takes one statement word of a line
    word_read_differently,  // the word after a keyword is cut otherwise
    division_header,        // a header vantrel does not see (not in column 8, ID ...)
    program_id,             // the name not on PROGRAM-ID's line, a literal, or read twice
    header_sentence,        // PROCEDURE DIVISION's sentence does not end its line
    section_header,         // SECTION not with its name first on its line
    target_next_line,       // PERFORM or CALL whose operand is on the next line
    inline_perform,         // PERFORM n TIMES, PERFORM TEST ...: vantrel reads a target
    perform_thru,
    qualified_name,         // PERFORM p OF s
    perform_paragraph,      // a performed paragraph that performs: vantrel reads sections only
    go_to_out_of_section,   // control passes to another section unseen by vantrel
    call_identifier,        // CALL of a data item: vantrel draws it as a program
    exec_block,             // a keyword inside EXEC ... END-EXEC
    long_name,              // past 31 bytes (29 for a CALL's operand)
    comment_after_header,   // vantrel takes only a "G" comment after a header
    shared_comment,         // a comment before an earlier header also describes this one to vantrel
    untitled_after_comment, // vantrel titles an untitled or missing member with the last comment
};

const char* disagreement_name(disagreement d);

// The first reason found why the readings of the source may differ, or
// none. bytes: the source; format: the dialect it was read in; facts:
// read_source's of those bytes in run (whose member lookup is asked again
// for members' bytes).
disagreement must_agree(std::string_view bytes, const format_settings& format, const source_facts& facts,
                        const reading_run& run);

enum class projected_kind { root, perform, call };

struct projected_entry {
    std::string caller, callee;
    projected_kind kind = projected_kind::perform;
};

struct projected_section {
    std::string name, desc;
};

struct projected_part {
    std::string member;
    std::string title;  // "[" text "]", "" without one
    bool found = false;
};

// The faithful facts of a source's one program as vantrel's tables hold
// them.
struct projected_tables {
    std::string program_name;
    std::vector<projected_entry> entries;     // entry 0 the root
    std::vector<projected_section> sections;  // the described sections
    std::vector<projected_part> parts;
    std::vector<std::string> data_sections;
};

// Meaningful where must_agree gives none.
projected_tables project(std::string_view bytes, const format_settings& format, const source_facts& facts,
                         const reading_run& run);

// vantrel's title of a member: "[" its first comment text "]" (the
// normaliser's, no tag dropped, 253 bytes at most), "" without one.
std::string member_title(std::string_view bytes, bool hit_columns);

}  // namespace cobol
