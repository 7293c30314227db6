/*
 * Runs one source through the stages from bytes to facts, each stage filling a buffer that the
 * next one reads. The buffers belong to the run and are filled afresh by the next source.
 * Descriptions come last, since they need both the procedures found and the lines above the
 * tokens.
 */
#include "cobol/reading.h"

#include <utility>

#include "cobol/copy_expansion.h"
#include "cobol/descriptions.h"
#include "cobol/programs.h"
#include "cobol/source_lines.h"
#include "cobol/tokens.h"

namespace cobol {

namespace {

void describe(program& p, const file_lines& source_lines, int source_file, const reading_run& run) {
    for (procedure& h : p.procedures) {
        // A header copied in from a member has its line counted in that member, so its description
        // is sought there; without the member's lines it is left unset.
        const file_lines* lines = h.header.file == source_file ? &source_lines : run.member_lines(h.header.file);
        if (lines != nullptr) h.description = description_of(*lines, h.header.line, run.format.hit_columns);
    }
}

}  // namespace

source_facts read_source(reading_run& run, const std::string& path, std::string_view bytes) {
    source_facts facts;
    facts.file = run.file_index(path);
    diagnostic_list diagnostics(run.limits.max_diagnostics);
    reading_buffers& b = run.buffers;
    read_source_lines_into(bytes, run.format, run.limits, facts.file, diagnostics, b.lines);
    b.texts.clear();
    facts.directives = b.lines.directives;
    tokenize_into(b.lines, facts.file, run.limits, diagnostics, b.texts, b.tokens);
    expand_copies_into(run, b.tokens, facts.file, facts.copies, diagnostics, b.texts, b.text);
    std::vector<copy_place> places;
    b.text = replaced_text_without_marks(std::move(b.text), run.limits, diagnostics, b.texts, places);
    facts.programs = read_programs(b.text, places, run.limits, diagnostics);
    for (program& p : facts.programs) describe(p, b.lines, facts.file, run);
    facts.diagnostics = std::move(diagnostics.entries);
    return facts;
}

}  // namespace cobol
