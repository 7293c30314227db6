// The programs of a source, read from its tokens once members are copied
// in: each program's name and attributes, its divisions, the DATA
// DIVISION's sections, its procedure (sections, paragraphs, DECLARATIVES)
// and the PERFORM, GO TO, CALL and ENTRY statements. Contained programs
// begin inside their container, before its END PROGRAM.
#pragma once

#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/facts.h"
#include "cobol/limits.h"
#include "cobol/tokens.h"

namespace cobol {

// The programs of text; copy marks give each program its COPYs (indexes
// into the source's copies). Descriptions are left empty.
std::vector<program> read_programs(const std::vector<token>& text, const reading_limits& limits, diagnostic_list& diagnostics);

}  // namespace cobol
