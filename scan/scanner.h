// The single pass over one source: sorts lines by their indicator, follows
// the divisions, copies verbatim comment blocks, keeps the pending comment
// and hands PROCEDURE DIVISION lines and COPY statements on. A scanner is
// made for each source: it refers to what the run owns (settings, console,
// document, tables, model, carried state, copy lookup) and holds the
// source's own state, which starts afresh with it.
#pragma once

#include "common/doc_writer.h"
#include "common/settings.h"
#include "host/console.h"
#include "host/text_input.h"
#include "scan/carried_state.h"
#include "scan/copy_members.h"
#include "scan/program_model.h"
#include "scan/tables.h"
#include "text/line_reader.h"

// The last accepted comment text, or a member title: a line's text at most.
constexpr int pending_size = line_text_max + 1;
// A word cut from a line needs length - position + 2 bytes.
constexpr int word_size = line_buffer_size;

enum division {
    division_identification = 1,
    division_environment = 2,
    division_data = 3,
    division_procedure = 9,
};

struct scanner {
    const settings& run_settings;
    const console_sink& console;  // messages: a missing member, a full table
    document& doc;
    reference_tables& tables;
    program_model& model;
    carried_state& carried;
    copy_lookup& copies;

    // The source's own state.
    division division_state = division_identification;
    char current_section[name_size] = "";
    char pending_comment[pending_size] = "";
    int perform_ordinal = 0;  // PERFORM statements met, for the debug lines
    unsigned char word[word_size] = {};
    unsigned char line[line_buffer_size] = {};
};

// Reads the source to its end, writing the document lines met on the way,
// filling the tables and the model; sets perform_last.
void scan_source(scanner& s, text_input& in);

// The steps of one line as the reader stored it in s.line: the IBM column
// rule, the trim, the indicator, then the comment or code steps.
void scan_line(scanner& s, text_line got);
