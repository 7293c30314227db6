// COPY and REPLACE on a file's tokens. Each COPY statement gives way to its
// member's tokens, the member's own COPYs expanded first and then the
// REPLACING applied to the whole; a copy_mark token keeps the place where
// the COPY stood. Then the REPLACE statements act on what follows them.
// Members come from the run (read once); cycles and the depth limit are
// reported and not followed.
#pragma once

#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/facts.h"
#include "cobol/member_lookup.h"
#include "cobol/programs.h"
#include "cobol/tokens.h"

namespace cobol {

// The source's tokens with its members copied in; adds a copy_fact for
// every COPY read (marks hold their indexes). Texts that REPLACING makes
// are kept in texts.
std::vector<token> expand_copies(reading_run& run, const std::vector<token>& source, int source_file,
                                 std::vector<copy_fact>& copies, diagnostic_list& diagnostics, text_store& texts);

// The same into out (emptied first, its room kept); the source's tokens
// are moved into out, and what is left of them is unspecified.
void expand_copies_into(reading_run& run, std::vector<token>& source, int source_file, std::vector<copy_fact>& copies,
                        diagnostic_list& diagnostics, text_store& texts, std::vector<token>& out);

// The same with every member expanded into a text of its own and then
// copied in: the plain form the test holds expand_copies' members without
// REPLACING, expanded straight into the text, to.
std::vector<token> expand_copies_in_steps(reading_run& run, const std::vector<token>& source, int source_file,
                                          std::vector<copy_fact>& copies, diagnostic_list& diagnostics,
                                          text_store& texts);

// Applies and removes the REPLACE statements of the text. A text without
// the word REPLACE is only joined (join_glued_words), in place. Texts
// made are kept in texts.
std::vector<token> apply_replace_statements(std::vector<token> text, const reading_limits& limits,
                                            diagnostic_list& diagnostics, text_store& texts);

// apply_replace_statements, then take_copy_marks into places. A text
// without the word REPLACE is joined and rid of its marks in one walk.
std::vector<token> replaced_text_without_marks(std::vector<token> text, const reading_limits& limits,
                                               diagnostic_list& diagnostics, text_store& texts,
                                               std::vector<copy_place>& places);

// The same through the general loop whatever the text holds: the plain
// form the test holds the shortcut above to.
std::vector<token> apply_replace_statements_in_full(const std::vector<token>& text, const reading_limits& limits,
                                                    diagnostic_list& diagnostics, text_store& texts);

}  // namespace cobol
