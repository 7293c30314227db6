// The programs of a source, read from its tokens once members are copied
// in: each program's name and attributes, its divisions, the DATA
// DIVISION's sections, its procedure (sections, paragraphs, DECLARATIVES)
// and the PERFORM, GO TO, CALL and ENTRY statements. Contained programs
// begin inside their container, before its END PROGRAM.
#pragma once

#include <cstddef>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/facts.h"
#include "cobol/limits.h"
#include "cobol/tokens.h"

namespace cobol {

// Where a COPY stood in the text once its mark is taken out: before the
// token at position.
struct copy_place {
    size_t position = 0;
    int copy = 0;  // index into the source's copies
};

// The copy marks of text taken out into places, so that a COPY between a
// PERFORM and its target, say, stands between no two tokens.
std::vector<token> take_copy_marks(std::vector<token> text, std::vector<copy_place>& places);

// The programs of text (without marks); places give each program its
// COPYs. Descriptions are left empty.
std::vector<program> read_programs(const std::vector<token>& text, const std::vector<copy_place>& places,
                                   const reading_limits& limits, diagnostic_list& diagnostics);

// The same with every token taken through the reader's steps: the plain
// form the test holds read_programs' pass over the tokens that only move
// the last location on to.
std::vector<program> read_programs_in_steps(const std::vector<token>& text, const std::vector<copy_place>& places,
                                            const reading_limits& limits, diagnostic_list& diagnostics);

}  // namespace cobol
