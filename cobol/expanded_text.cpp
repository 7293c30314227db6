/*
 * Produces a source's tokens after COPY and REPLACE, without reading its programs. The work goes
 * through the run's shared buffers, so each call overwrites what the one before left there.
 */
#include "cobol/expanded_text.h"

#include "cobol/copy_expansion.h"
#include "cobol/programs.h"
#include "cobol/source_lines.h"

namespace cobol {

// The same steps as read_source takes before it reads the programs.
std::vector<token> expanded_tokens(reading_run& run, const std::string& path, std::string_view bytes,
                                   diagnostic_list& diagnostics) {
    const int file = run.file_index(path);
    reading_buffers& b = run.buffers;
    read_source_lines_into(bytes, run.format, run.limits, file, diagnostics, b.lines);
    // Tokens returned for an earlier source view these texts and end here.
    b.texts.clear();
    const std::vector<token> tokens = tokenize(b.lines, file, run.limits, diagnostics, b.texts);
    std::vector<copy_fact> copies;
    // Members go in first, so that REPLACE reaches their text too.
    const std::vector<token> copied = expand_copies(run, tokens, file, copies, diagnostics, b.texts);
    std::vector<copy_place> places;
    return replaced_text_without_marks(copied, run.limits, diagnostics, b.texts, places);
}

}  // namespace cobol
