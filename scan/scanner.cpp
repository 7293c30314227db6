#include "scan/scanner.h"

#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "scan/copy_members.h"
#include "scan/member_memo.h"
#include "scan/procedure.h"
#include "scan/statement_words.h"
#include "scan/texts.h"
#include "source_text/comments.h"
#include "source_text/keywords.h"
#include "source_text/shift_jis.h"

int division_state = division_identification;
char current_section[name_size];
char program_name[name_size];
char pending_comment[pending_size];
int perform_ordinal = 0;
int header_state = 0;
int describe_flag = 0;
int verbatim_flag = 0;

unsigned char scan_word[word_size];

namespace {

unsigned char source_line[line_buffer_size];


const char* as_text(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

void comment_steps(unsigned char* line, int length) {
    const unsigned char first = line[text_index];
    if (first == '#') return;
    if (first == '@') {
        if (std::strcmp(as_text(line + text_index), "@END") == 0) {
            verbatim_flag = 0;
            return;
        }
        verbatim_flag = 1;
    }
    if (verbatim_flag == 1) {
        size_t end = add_doc_text(0, as_text(line + text_index));
        write_doc_bytes(doc_text, add_doc_text(end, "\n"));
        return;
    }
    length = normalise_comment(line, length);
    if (length <= text_index) return;
    if (line[text_index] == '(') {
        length = strip_paren_prefix(line, length);
        if (length <= text_index) return;
    }
    if (is_listing_directive(line + text_index)) return;
    copy_bounded(pending_comment, sizeof pending_comment, as_text(line + text_index));
    if (debug_flag != 0) write_doc_format(FORMAT_DEBUG_COMMENT, current_section, pending_comment);
    describe_rule();
}

constexpr text_pattern division_word = text_pattern_of(" DIVISION");
constexpr text_pattern program_id_word = text_pattern_of("PROGRAM-ID");
struct division_header {
    const char* text;  // compared from column 7
    int length;
    int state;
};

constexpr division_header division_headers[] = {
    {" IDENTIFICATION ", 16, division_identification},
    {" ENVIRONMENT ", 13, division_environment},
    {" DATA ", 6, division_data},
    {" PROCEDURE ", 11, division_procedure},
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

// The division of header h when the line opens it, or 0. Kept out of line:
// nearly every line is told apart without it, at the cost of a few tests.
[[gnu::noinline]] int opened_division(const unsigned char* line, int length, const division_header& h) {
    if (length < indicator_index + h.length ||
        std::memcmp(line + indicator_index, h.text, static_cast<size_t>(h.length)) != 0)
        return 0;
    return find_pattern_in(line, length, division_word) >= 0 ? h.state : 0;
}

// The division that the line opens, or 0.
int division_header_state(const unsigned char* line, int length) {
    if (line[indicator_index] != ' ') return 0;
    const division_header* h = header_begun_by(line[text_index]);
    return h != nullptr ? opened_division(line, length, *h) : 0;
}

// Writes the division's document lines; false when the line is done.
bool enter_division(int state) {
    division_state = state;
    switch (state) {
    case division_environment:
        write_doc_text(TEXT_PARTS_HEADING);
        return false;
    case division_data:
        write_doc_text("\n");
        write_doc_text(TEXT_DATA_HEADING);
        return false;
    case division_procedure:
        write_doc_text("\n");
        write_doc_text(TEXT_PROCEDURE_HEADING);
        std::memcpy(current_section, program_name, sizeof current_section);
        set_root(program_name);
        header_state = 2;
        return true;
    default:
        return false;
    }
}

void identification_line(const unsigned char* line, int length) {
    int at = find_pattern_in(line, length, program_id_word);
    if (at < 0) return;
    extract_word(scan_word, line, length, at + 10);
    copy_bounded(program_name, sizeof program_name, as_text(scan_word));
}

void data_line(const unsigned char* line, int length, const int* words) {
    if (words[word_section] < 0) return;
    extract_word(scan_word, line, length, text_index);
    copy_bounded(current_section, sizeof current_section, as_text(scan_word));
    size_t end = add_doc_text(0, TEXT_DATA_SECTION_OPEN);
    end = add_doc_text(end, current_section);
    write_doc_bytes(doc_text, add_doc_text(end, TEXT_DATA_SECTION_CLOSE));
}

// words: where the statement words stand in the line; header: the
// division it opens (division_header_state), or 0.
void code_steps(const unsigned char* line, int length, const int* words, int header) {
    if (words[word_copy] >= 0) copy_step(line, length, words[word_copy]);
    if (header != 0 && !enter_division(header)) return;
    switch (division_state) {
    case division_identification:
        identification_line(line, length);
        break;
    case division_data:
        data_line(line, length, words);
        break;
    case division_procedure:
        procedure_steps(line, length, words);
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

// The steps of a line as read_text_line stores it (got bytes and the
// terminator); words, when not nullptr, were found in the same bytes.
void scan_line(unsigned char* line, int got, bool holds_zero, const int* words) {
    if (target == target_ibm) apply_ibm_columns(line);
    // Lengths are string lengths: a zero byte ends the line.
    int length = trim_trailing(line, string_length(line, got, holds_zero || target == target_ibm));
    if (length <= shortest_useful_length) return;
    switch (kind_of(line[indicator_index])) {
    case skipped_line:
        break;
    case comment_line:
        comment_steps(line, length);
        break;
    case code_line: {
        int found[statement_word_count];
        if (words == nullptr) {
            find_statement_words(line, length, found);
            words = found;
        }
        code_steps(line, length, words, division_header_state(line, length));
        break;
    }
    }
}

// Whether a code line opens no division and holds no statement word, and
// the IDENTIFICATION DIVISION (which looks for PROGRAM-ID) is over: then its
// steps come to wordless_procedure_line in the PROCEDURE DIVISION and to
// nothing elsewhere.
bool is_wordless(const int* words, int header) {
    for (int w = 0; w < statement_word_count; ++w)
        if (words[w] >= 0) return false;
    return header == 0 && division_state != division_identification;
}

// Copies a line taken in place into the line buffer as read_text_line would
// have stored it: its bytes before the LF, a LF and the terminator.
unsigned char* stored_line(const unsigned char* bytes, int got) {
    std::memcpy(source_line, bytes, static_cast<size_t>(got - 1));
    source_line[got - 1] = '\n';
    source_line[got] = 0;
    return source_line;
}

// A line that stands whole in the reader's block (got as read_text_line
// would return it), under the default column rule and without a zero byte.
// Most code lines are taken from there; the others are copied as
// read_text_line would have stored them.
void scan_line_in_place(const unsigned char* bytes, int got) {
    int length = got - 1;  // the LF (in the block perhaps a CR) is trimmed in any case
    while (length > 0 && bytes[length - 1] == ' ') --length;
    if (length <= shortest_useful_length) return;
    const line_kind kind = kind_of(bytes[indicator_index]);
    if (kind == skipped_line) return;
    int words[statement_word_count];
    if (kind == code_line) {
        find_statement_words(bytes, length, words);
        const int header = division_header_state(bytes, length);
        // Such a line is read where it stands, which has no terminator
        // after the line: wordless_procedure_line does not look there.
        if (is_wordless(words, header)) {
            if (division_state == division_procedure) wordless_procedure_line(bytes, length);
            return;
        }
    }
    scan_line(stored_line(bytes, got), got, false, kind == code_line ? words : nullptr);
}

}  // namespace

void reset_scanner_run_state() {
    header_state = 0;
    describe_flag = 0;
    verbatim_flag = 0;
}

void scan_source(text_input& in) {
    division_state = division_identification;
    current_section[0] = 0;
    program_name[0] = 0;
    pending_comment[0] = 0;
    perform_ordinal = 0;
    begin_member_source();

    for (;;) {
        const unsigned char* bytes = nullptr;
        int got = target == target_ibm ? 0 : take_line_in_place(in, &bytes);
        if (got > 0 && !in.line_holds_zero) {
            scan_line_in_place(bytes, got);
            continue;
        }
        if (got > 0) {
            stored_line(bytes, got);
        } else if ((got = read_text_line(in, source_line)) == 0) {
            break;
        }
        scan_line(source_line, got, in.line_holds_zero, nullptr);
    }
    perform_last = perform_count - 1;
}
