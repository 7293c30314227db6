// The single pass over one source: sorts lines by their indicator, follows
// the divisions, copies verbatim comment blocks, keeps the pending comment
// and hands PROCEDURE DIVISION lines and COPY statements on. Owns the
// scanner state and the scan's line and word buffers.
#pragma once

#include "host/text_input.h"
#include "scan/tables.h"
#include "source_text/keywords.h"
#include "source_text/line_reader.h"

constexpr int pending_size = 256;
// A word cut from a line needs length - position + 2 bytes.
constexpr int word_size = line_buffer_size;

enum {
    division_identification = 1,
    division_environment = 2,
    division_data = 3,
    division_procedure = 9,
};

// Set afresh for each source.
extern int division_state;
extern char current_section[name_size];
extern char program_name[name_size];
extern char pending_comment[pending_size];
extern int perform_ordinal;
// Kept from one source to the next.
extern int header_state;
extern int describe_flag;
extern int verbatim_flag;

extern unsigned char scan_word[word_size];


// Reads the source to its end, writing the document lines met on the way
// and filling the reference tables; sets perform_last.
void scan_source(text_input& in);

// Program-start values of the state kept across sources.
void reset_scanner_run_state();
