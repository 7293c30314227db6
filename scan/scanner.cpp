/*
 * Runs one source through the scan line by line and sends what it finds to the document, the
 * tables and the model. scan_source feeds scan_line, which trims a line and goes by its indicator
 * to comment_steps or code_steps; code_steps looks for COPY, then for a division header, and then
 * lets division_state choose the handler. The two paths meet in pending_comment, which comments
 * set and PROCEDURE DIVISION lines use, and s.word is scratch space that the next extracted word
 * overwrites.
 */
#include "scan/scanner.h"

#include <cstring>

#include "common/doc_writer.h"
#include "scan/copy_members.h"
#include "scan/member_memo.h"
#include "scan/procedure.h"
#include "scan/statement_words.h"
#include "scan/texts.h"
#include "text/bytes.h"
#include "text/comments.h"
#include "text/keywords.h"
#include "text/shift_jis.h"

namespace {

// A block of the lines @NOTE, abc and @END writes @NOTE and abc: the opening line is copied too,
// the closing one is not. A line beginning with # is dropped even inside a block, because it is
// tested first.
void comment_steps(scanner& s, unsigned char* line, int length) {
    const unsigned char first = line[text_index];
    if (first == '#') return;
    if (first == '@') {
        if (std::strcmp(as_text(line + text_index), "@END") == 0) {
            s.carried.verbatim_flag = false;
            return;
        }
        s.carried.verbatim_flag = true;
    }
    if (s.carried.verbatim_flag) {
        size_t end = add_doc_text(s.doc, 0, as_text(line + text_index));
        write_doc_bytes(s.doc, s.doc.doc_text, add_doc_text(s.doc, end, "\n"));
        return;
    }
    const bool hit_columns = s.run_settings.target == target_hit;
    length = normalise_comment(line, length, hit_columns);
    // A comment left without text returns before the copy below, so the comment accepted earlier
    // stays pending.
    if (length <= text_index) return;
    if (line[text_index] == '(') {
        length = strip_paren_prefix(line, length, hit_columns);
        if (length <= text_index) return;
    }
    if (is_listing_directive(line + text_index)) return;
    copy_bounded(s.pending_comment, sizeof s.pending_comment, as_text(line + text_index));
    if (s.doc.debug_lines) write_doc_format(s.doc, FORMAT_DEBUG_COMMENT, s.current_section, s.pending_comment);
    describe_rule(s);
}

constexpr text_pattern division_word = text_pattern_of(" DIVISION");
constexpr text_pattern program_id_word = text_pattern_of("PROGRAM-ID");

struct division_header {
    const char* text;  // compared from column 7
    int length;
    division state;
};

template <size_t size>
constexpr division_header header_of(const char (&text)[size], division state) {
    return division_header{text, keyword_length(text), state};
}

// header_begun_by picks from this table by fixed index, so the order here and the cases there must
// change together.
constexpr division_header division_headers[] = {
    header_of(" IDENTIFICATION ", division_identification),
    header_of(" ENVIRONMENT ", division_environment),
    header_of(" DATA ", division_data),
    header_of(" PROCEDURE ", division_procedure),
};

// The header whose name begins with the byte in column 8, or nullptr.
const division_header* header_begun_by(unsigned char c) {
    if (c == ' ') return nullptr;  // most lines
    switch (c) {
    case 'I': return &division_headers[0];
    case 'E': return &division_headers[1];
    case 'D': return &division_headers[2];
    case 'P': return &division_headers[3];
    default: return nullptr;
    }
}

// Whether the line opens the division of header h. Kept out of line:
// nearly every line is told apart without it, at the cost of a few tests.
[[gnu::noinline]] bool opens_division(const unsigned char* line, int length, const division_header& h) {
    // The blanks in h.text stand for the indicator column and the end of the word, so DATA-1
    // DIVISION does not match. The length test keeps the comparison within the line. In DATA
    // DIVISION the one blank between the words serves both tests, as the pattern is looked for in
    // the whole line.
    if (length < indicator_index + h.length ||
        std::memcmp(line + indicator_index, h.text, static_cast<size_t>(h.length)) != 0)
        return false;
    return find_pattern_in(line, length, division_word) >= 0;
}

// The division header that the line is, or nullptr.
const division_header* division_header_of(const unsigned char* line, int length) {
    if (line[indicator_index] != ' ') return nullptr;
    const division_header* h = header_begun_by(line[text_index]);
    return h != nullptr && opens_division(line, length, *h) ? h : nullptr;
}

// Writes the division's document lines; false when the line is done.
bool enter_division(scanner& s, division state) {
    s.division_state = state;
    switch (state) {
    case division_environment:
        write_doc_text(s.doc, TEXT_PARTS_HEADING);
        return false;
    case division_data:
        write_doc_text(s.doc, "\n");
        write_doc_text(s.doc, TEXT_DATA_HEADING);
        return false;
    case division_procedure:
        write_doc_text(s.doc, "\n");
        write_doc_text(s.doc, TEXT_PROCEDURE_HEADING);
        // Both arrays are name_size long, so the name is copied whole with its zero. Until a
        // section header replaces it, the program name is the caller of the edges.
        std::memcpy(s.current_section, s.model.program_name, sizeof s.current_section);
        set_root(s.tables, s.model.program_name);
        s.carried.header_state = header_open;
        // The header line goes on to procedure_steps, because it may itself end in the period that
        // closes the header sentence.
        return true;
    default:
        return false;
    }
}

void identification_line(scanner& s, const unsigned char* line, int length) {
    // division_state starts as identification, so PROGRAM-ID is found even when no IDENTIFICATION
    // header came before it.
    int at = find_pattern_in(line, length, program_id_word);
    if (at < 0) return;
    extract_word(s.word, line, length, at + program_id_word.length);
    copy_bounded(s.model.program_name, sizeof s.model.program_name, as_text(s.word));
}

void data_line(scanner& s, const unsigned char* line, int length, const int* words) {
    if (words[word_section] < 0) return;
    extract_word(s.word, line, length, text_index);
    copy_bounded(s.current_section, sizeof s.current_section, as_text(s.word));
    add_data_section(s.model, s.current_section);
    size_t end = add_doc_text(s.doc, 0, TEXT_DATA_SECTION_OPEN);
    end = add_doc_text(s.doc, end, s.current_section);
    write_doc_bytes(s.doc, s.doc.doc_text, add_doc_text(s.doc, end, TEXT_DATA_SECTION_CLOSE));
}

void code_steps(scanner& s, const unsigned char* line, int length) {
    int words[statement_word_count];
    find_statement_words(line, length, words);
    // COPY comes before the division test, which may return, and so is handled in every division.
    if (words[word_copy] >= 0) copy_step(s, line, length, words[word_copy]);
    if (const division_header* h = division_header_of(line, length))
        if (!enter_division(s, h->state)) return;
    switch (s.division_state) {
    case division_identification:
        identification_line(s, line, length);
        break;
    case division_data:
        data_line(s, line, length, words);
        break;
    case division_procedure:
        procedure_steps(s, line, length, words);
        break;
    default:
        break;
    }
}

enum line_kind { skipped_line, comment_line, code_line };

line_kind kind_of(unsigned char indicator) {
    if (indicator == ' ') return code_line;  // most lines
    switch (indicator) {
    case '#': case '/': case '@': case 'D': case 'd':
        return skipped_line;
    case '*':
        return comment_line;
    default:
        return code_line;
    }
}

}  // namespace

void scan_line(scanner& s, text_line got) {
    unsigned char* line = s.line;
    const bool ibm = s.run_settings.target == target_ibm;
    // The column rule works on the line after the reader measured it, so for IBM the length below
    // is found by looking for a zero byte again.
    if (ibm) apply_ibm_columns(line);
    // Lengths are string lengths: a zero byte ends the line.
    int length = trim_trailing(line, string_length(line, got.length, got.holds_zero || ibm));
    if (length <= shortest_useful_length) return;
    switch (kind_of(line[indicator_index])) {
    case skipped_line:
        break;
    case comment_line:
        comment_steps(s, line, length);
        break;
    case code_line:
        code_steps(s, line, length);
        break;
    }
}

void scan_source(scanner& s, text_input& in) {
    // Must come before the first line is scanned, since a COPY may ask for kept outcomes whose
    // stamps have to be compared anew for this source.
    begin_member_source(s.copies.memos,
                        s.doc.document_stream != nullptr ? fileno(s.doc.document_stream) : -1);
    for (text_line got; (got = read_text_line(in, s.line)).length > 0;) scan_line(s, got);
    end_tables(s.tables);
}
