/*
 * Turns PROCEDURE DIVISION lines into section descriptions and caller and callee pairs in the
 * scanner's tables. procedure_steps takes code lines and describe_rule takes accepted comments,
 * and the two meet in the scanner's state: current_section is the caller of the edges added here,
 * while pending_comment and describe_flag tie comments to section headers. header_state goes from
 * open through ended to passed and decides whether a line is searched for statements at all.
 */
#include "scan/procedure.h"

#include <cstdio>
#include <cstring>

#include "common/doc_writer.h"
#include "scan/statement_words.h"
#include "scan/tables.h"
#include "scan/texts.h"
#include "text/bytes.h"
#include "text/keywords.h"
#include "text/shift_jis.h"

namespace {

// A CALL word is cut to 29 bytes so that its brackets fit in the field.
constexpr int call_word_size = name_size - 2;

bool is_inline_perform(const char* word) {
    switch (word[0]) {
    case 'W': return std::strcmp(word, "WITH") == 0;
    case 'U': return std::strcmp(word, "UNTIL") == 0;
    case 'V': return std::strcmp(word, "VARYING") == 0;
    default: return false;
    }
}

// A table the scan could not add to stops the run.
void stop_if_full(const scanner& s, full_table full) {
    if (full != full_table::none) table_overflow(s.console, full);
}

void section_header(scanner& s, const unsigned char* line, int length) {
    if (s.carried.header_state == header_ended) {
        // The first section right after the header sentence belongs to the
        // program itself: its statements become the root's children.
        s.carried.header_state = header_passed;
        // current_section still holds the program name that enter_division put there, so the edges
        // that follow get the root's name as their caller.
        return;
    }
    extract_word(s.word, line, length, text_index);
    copy_bounded(s.current_section, sizeof s.current_section, as_text(s.word));
    if (s.doc.debug_lines) write_doc_format(s.doc, FORMAT_DEBUG_SECTION, s.current_section);
    if (s.pending_comment[0] != 0) {
        if (s.doc.debug_lines)
            write_doc_format(s.doc, FORMAT_DEBUG_HEADER_DESC, s.tables.section_count, s.current_section,
                             s.pending_comment);
        stop_if_full(s, add_section(s.tables, s.current_section, s.pending_comment));
    }
    s.carried.describe_flag = true;
}

void perform_statement(scanner& s, const unsigned char* line, int length, int at) {
    extract_word(s.word, line, length, at + keyword_length(perform_word));
    const char* word = as_text(s.word);
    if (is_inline_perform(word)) {
        if (s.doc.debug_lines) write_doc_format(s.doc, FORMAT_DEBUG_INLINE_PERFORM, s.current_section, word);
        return;
    }
    // Inline forms have returned by now and use up no ordinal; a repeated PERFORM does, though
    // add_edge keeps its pair only once.
    ++s.perform_ordinal;
    if (s.doc.debug_lines) write_doc_format(s.doc, FORMAT_DEBUG_PERFORM, s.perform_ordinal, s.current_section, word);
    char callee[name_size];
    copy_bounded(callee, sizeof callee, word);
    stop_if_full(s, add_edge(s.tables, s.current_section, callee, entry_perform));
}

void call_statement(scanner& s, const unsigned char* line, int length, int at) {
    extract_word(s.word, line, length, at + keyword_length(call_word));
    const char* word = as_text(s.word);
    if (s.doc.debug_lines) write_doc_format(s.doc, FORMAT_DEBUG_CALL, s.current_section, word);
    char callee[name_size];
    // With a name_size of 32 the opening bracket takes byte 0, a word of 29 bytes fills 1 to 29,
    // and the closing bracket and the zero land in 30 and 31. The brackets also keep CALL X apart
    // from PERFORM X, since add_edge compares names and not kinds.
    callee[0] = '[';
    size_t n = copy_bounded(callee + 1, call_word_size, word);
    callee[n + 1] = ']';
    callee[n + 2] = 0;
    stop_if_full(s, add_edge(s.tables, s.current_section, callee, entry_call));
}

}  // namespace

void finish_procedure_line(scanner& s, const unsigned char* line, int length) {
    if (s.carried.header_state == header_open) {
        if (line[length - 1] == '.') s.carried.header_state = header_ended;
        return;
    }
    // A statement: what the last comment said describes nothing now.
    s.pending_comment[0] = 0;
    s.carried.describe_flag = false;
    // After a statement, the next section header is an ordinary one and no longer the program's
    // own.
    s.carried.header_state = header_passed;
}

void procedure_steps(scanner& s, const unsigned char* line, int length, const int* words) {
    if (s.carried.header_state != header_open) {
        if (words[word_section] >= 0) {
            // Leaves without finish_procedure_line, which would clear the describe_flag just set.
            section_header(s, line, length);
            return;
        }
        if (words[word_perform] >= 0) perform_statement(s, line, length, words[word_perform]);
        if (words[word_call] >= 0) call_statement(s, line, length, words[word_call]);
    }
    finish_procedure_line(s, line, length);
}

void describe_rule(scanner& s) {
    if (!s.carried.describe_flag || s.pending_comment[0] != 'G') return;
    if (s.doc.debug_lines)
        write_doc_format(s.doc, FORMAT_DEBUG_G_DESC, s.tables.section_count, s.current_section, s.pending_comment);
    stop_if_full(s, add_section(s.tables, s.current_section, s.pending_comment));
    // A second G comment adds nothing until another section header sets the flag again.
    s.carried.describe_flag = false;
}
