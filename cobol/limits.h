// The named bounds of the faithful reading. Every table the reading fills
// stops growing at its bound; the reading then reports the bound as a
// diagnostic and keeps what it has read.
#pragma once

#include <cstddef>

namespace cobol {

struct reading_limits {
    // Lines of one source or member file; the rest is not read.
    size_t max_lines_per_file = 1000000;
    // Tokens of one file, and of one source once its members are copied in.
    size_t max_tokens_per_file = 4000000;
    size_t max_expanded_tokens = 8000000;
    // Bytes kept of one word or literal; the rest is read and dropped.
    size_t max_token_bytes = 8192;
    // Tokens of one COPY or REPLACE statement (its REPLACING operands).
    size_t max_directive_tokens = 20000;
    // COPY inside copied text, counted from the source (depth 1: a member
    // the source copies).
    int max_copy_depth = 32;
    // Programs of one source, and how deep they may be contained.
    size_t max_programs = 2000;
    size_t max_program_nesting = 64;
    // Per program: procedures (sections and paragraphs) and facts of each
    // kind (PERFORM, GO TO, CALL, ENTRY, COPY).
    size_t max_procedures = 50000;
    size_t max_facts = 200000;
    // Tokens of one EXEC ... END-EXEC block; a longer one is read as
    // unterminated.
    size_t max_exec_tokens = 20000;
    // Candidates of one dynamic CALL, and 01 records of one FD.
    size_t max_call_candidates = 256;
    size_t max_fd_records = 10000;
    // Diagnostics of one source (the last one says the bound was reached).
    size_t max_diagnostics = 1000;
};

}  // namespace cobol
