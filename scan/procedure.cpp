#include "scan/procedure.h"

#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "scan/scanner.h"
#include "scan/statement_words.h"
#include "scan/tables.h"
#include "scan/texts.h"
#include "source_text/keywords.h"
#include "source_text/shift_jis.h"

namespace {

// A CALL word is cut to 29 bytes so that its brackets fit in the field.
constexpr int call_word_size = name_size - 2;

const char* as_text(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

bool is_inline_perform(const char* word) {
    switch (word[0]) {
    case 'W': return std::strcmp(word, "WITH") == 0;
    case 'U': return std::strcmp(word, "UNTIL") == 0;
    case 'V': return std::strcmp(word, "VARYING") == 0;
    default: return false;
    }
}

void section_header(const unsigned char* line, int length) {
    if (header_state == 1) {
        // The first section right after the header sentence belongs to the
        // program itself: its statements become the root's children.
        header_state = 0;
        return;
    }
    extract_word(scan_word, line, length, text_index);
    copy_bounded(current_section, sizeof current_section, as_text(scan_word));
    if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_SECTION, current_section);
    if (pending_comment[0] != 0) {
        if (debug_flag != 0)
            write_doc_format(FORMAT_DEBUG_HEADER_DESC, section_count, current_section, pending_comment);
        add_section(current_section, pending_comment);
    }
    describe_flag = 1;
}

void perform_statement(const unsigned char* line, int length, int at) {
    extract_word(scan_word, line, length, at + 9);
    const char* word = as_text(scan_word);
    if (is_inline_perform(word)) {
        if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_INLINE_PERFORM, current_section, word);
        return;
    }
    ++perform_ordinal;
    if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_PERFORM, perform_ordinal, current_section, word);
    char callee[name_size];
    copy_bounded(callee, sizeof callee, word);
    add_edge(current_section, callee);
}

void call_statement(const unsigned char* line, int length, int at) {
    extract_word(scan_word, line, length, at + 6);
    const char* word = as_text(scan_word);
    if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_CALL, current_section, word);
    char callee[name_size];
    callee[0] = '[';
    size_t n = copy_bounded(callee + 1, call_word_size, word);
    callee[n + 1] = ']';
    callee[n + 2] = 0;
    add_edge(current_section, callee);
}

}  // namespace

void wordless_procedure_line(const unsigned char* line, int length) {
    if (header_state == 2) {
        if (line[length - 1] == '.') header_state = 1;
        return;
    }
    // A statement: what the last comment said describes nothing now.
    pending_comment[0] = 0;
    describe_flag = 0;
    header_state = 0;
}

void procedure_steps(const unsigned char* line, int length, const int* words) {
    if (header_state != 2) {
        if (words[word_section] >= 0) {
            section_header(line, length);
            return;
        }
        if (words[word_perform] >= 0) perform_statement(line, length, words[word_perform]);
        if (words[word_call] >= 0) call_statement(line, length, words[word_call]);
    }
    wordless_procedure_line(line, length);
}

void describe_rule() {
    if (describe_flag != 1 || pending_comment[0] != 'G') return;
    if (debug_flag != 0)
        write_doc_format(FORMAT_DEBUG_G_DESC, section_count, current_section, pending_comment);
    add_section(current_section, pending_comment);
    describe_flag = 0;
}
