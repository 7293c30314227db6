/*
 * Compares two readings of one COBOL source, vantrel's search through the text of lines and the
 * token-based reading held in source_facts, and turns the facts into tables of vantrel's shape.
 * must_agree runs its checks in a fixed order and returns the first disagreement, or none when
 * both readings have to give the same tables. The checks share a source_view, which holds lines,
 * tokens and divisions side by side. sentence_checks writes sentence_end and root_section into
 * that view, so it has to run before the line, procedure and description checks that use them.
 * project builds its tables from the facts without asking must_agree first.
 */
#include "cobol/agreement.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "cobol/descriptions.h"
#include "cobol/tokens.h"
#include "cobol/words.h"
#include "text/comments.h"
#include "text/keywords.h"
#include "text/line_reader.h"
#include "text/shift_jis.h"

namespace cobol {

namespace {

// The bounds of vantrel's tables and lines.
constexpr size_t name_max = 31;
// project puts the callee in brackets: 29 bytes and the two brackets make 31, the same as
// name_max.
constexpr size_t call_word_max = 29;
// Counts the closing zero, so 63 bytes of text remain.
constexpr size_t desc_size = 64;
// member_title adds a bracket on each side, which brings the longest title to 255 bytes.
constexpr size_t title_text_max = 253;
// The longest line byte_checks accepts, and the size of the pieces into which member_title cuts
// longer lines.
constexpr size_t read_max = 255;
// What vantrel's tables hold: PERFORM entries (the root among them),
// sections, COPY statements, DATA DIVISION sections.
constexpr size_t perform_capacity = 900;
// Checked with ">", so exactly 500 sections still fit; the PERFORM table is checked differently
// because the root takes one of its places.
constexpr size_t section_capacity = 500;
constexpr size_t part_capacity = 1024;
constexpr size_t data_section_capacity = 256;

// Drops blanks and newlines from the end and keeps everything else, tabs and carriage returns
// included. A line of blanks becomes empty. The result is a copy, so it may outlive the buffer it
// came from.
std::string trimmed(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n')) --n;
    return std::string(s.substr(0, n));
}

// The word vantrel cuts from the line at position (text/keywords.h).
std::string vantrel_word(const std::string& text, size_t position) {
    // extract_word works on plain byte buffers, so the text is copied and followed by zero bytes
    // as room behind its end. The position is a zero-based index into the text, not a column.
    std::vector<unsigned char> line(text.begin(), text.end());
    line.resize(text.size() + line_room + 2, 0);
    std::vector<unsigned char> word(text.size() + 4, 0);
    const int n = extract_word(word.data(), line.data(), static_cast<int>(text.size()), static_cast<int>(position));
    return std::string(reinterpret_cast<const char*>(word.data()), static_cast<size_t>(n));
}

// The value none also covers the lines before the first header.
enum class division { none, identification, environment, data, procedure };

// A division header as vantrel sees one: the name from column 8 followed
// by a blank, " DIVISION" somewhere on the line.
division vantrel_header(const std::string& text) {
    // The blank in front of each name stands for the indicator column, so one comparison from
    // there checks both the indicator and that the name starts in column 8. "ID" has no entry,
    // although faithful_header knows it, so "ID DIVISION." comes out of header_checks as a
    // disagreement.
    static const struct {
        const char* text;
        division d;
    } headers[] = {{" IDENTIFICATION ", division::identification},
                   {" ENVIRONMENT ", division::environment},
                   {" DATA ", division::data},
                   {" PROCEDURE ", division::procedure}};
    // The length test comes first because the indicator is read by index. An indicator other than
    // a blank makes the line no header.
    if (text.size() <= indicator_index || text[indicator_index] != ' ') return division::none;
    for (const auto& h : headers)
        if (text.compare(indicator_index, std::strlen(h.text), h.text) == 0 && text.find(" DIVISION") != std::string::npos)
            return h.d;
    return division::none;
}

// Expects a word already folded by fold_word and maps it whole, with no regard to its column. It
// takes "ID" as well as "IDENTIFICATION".
division faithful_header(const std::string& folded) {
    if (folded == "IDENTIFICATION" || folded == "ID") return division::identification;
    if (folded == "ENVIRONMENT") return division::environment;
    if (folded == "DATA") return division::data;
    if (folded == "PROCEDURE") return division::procedure;
    return division::none;
}

// The statement words vantrel searches every code line for, with the
// blanks its search wants around them.
struct statement_word {
    // Searched for in a line's trimmed text. The patterns start with one blank, and word_on_line
    // counts on that when it works out the keyword's column.
    const char* pattern;
    const char* word;
};
constexpr statement_word copy_word{" COPY ", "COPY"};
// No blank follows here, so that "SECTION." is found too. The other three need one after the word,
// and since trailing blanks are trimmed, such a keyword at the end of a line is not found.
constexpr statement_word section_word{" SECTION", "SECTION"};
constexpr statement_word perform_word{" PERFORM ", "PERFORM"};
constexpr statement_word call_word{" CALL ", "CALL"};

// One source as both readings see it, line by line.
struct source_view {
    file_lines lines;
    text_store texts;  // the texts tokens make besides the lines
    std::vector<token> tokens;
    std::map<int, std::vector<size_t>> by_line;  // line -> its tokens' indexes
    std::vector<bool> in_exec;                   // per token: between EXEC and END-EXEC
    std::vector<division> line_division;         // per line (index line - 1): vantrel's division
    std::vector<std::string> text;               // per line: its text, trimmed
    int sentence_end = 0;  // the line ending PROCEDURE DIVISION's header sentence, 0: none
    int root_section = -1; // the procedure that belongs to the root, -1: none

    // Lines come first, tokens are made from them, and the per-token and per-line tables are
    // filled after that. Diagnostics go into a list that is dropped here, so a caller learns
    // nothing of reading errors from the view.
    source_view(std::string_view bytes, const format_settings& format, int file, const reading_limits& limits) {
        diagnostic_list ignored(1);
        lines = read_source_lines(bytes, format, limits, file, ignored);
        tokens = tokenize(lines, file, limits, ignored, texts);
        in_exec.assign(tokens.size(), false);
        bool exec = false;
        // The flag is set before a token is marked and cleared after it, so EXEC and END-EXEC
        // themselves count as inside the block. An EXEC without an END-EXEC marks all tokens to
        // the end of the source.
        for (size_t i = 0; i < tokens.size(); ++i) {
            by_line[tokens[i].where.line].push_back(i);
            if (is_word(tokens[i], "EXEC")) exec = true;
            in_exec[i] = exec;
            if (is_word(tokens[i], "END-EXEC")) exec = false;
        }
        division d = division::none;
        // A header line already belongs to the division it opens, and comment lines carry on the
        // division above them. The text is pushed before the header test because that test reads
        // text.back().
        for (const source_line& l : lines.lines) {
            text.push_back(trimmed(l.text));
            if (is_vantrel_code(l.number)) {
                const division h = vantrel_header(text.back());
                if (h != division::none) d = h;
            }
            line_division.push_back(d);
        }
    }

    // Lines count from 1 and the vector from 0; a line of 0, which elsewhere means "none", must
    // not be passed in.
    const std::string& line_text(int line) const { return text[static_cast<size_t>(line) - 1]; }
    int line_count() const { return static_cast<int>(text.size()); }

    // A line vantrel reads as code: not a comment or skipped line, text
    // after the indicator.
    bool is_vantrel_code(int line) const {
        // Blanks at the end are trimmed before the length is measured, so a line of blanks is no
        // code however long it is. Callers use back() on the text of a code line, which needs it
        // not to be empty.
        const std::string_view t = lines.lines[static_cast<size_t>(line) - 1].text;
        if (trimmed(t).size() <= static_cast<size_t>(shortest_useful_length)) return false;
        // The indicators "-" and "$" fall to the default, so continuation lines and directives
        // count as code here.
        switch (t[indicator_index]) {
        case '*': case '/': case '#': case '@': case 'D': case 'd': return false;
        default: return true;
        }
    }

    // The comment text vantrel keeps of a "*" line, "" for any other.
    std::string comment_of(int line, bool hit_columns) const {
        // A "/" line gives "" here even when it has text; line_checks has already turned such
        // lines away when must_agree gets to the comments.
        const std::string_view t = lines.lines[static_cast<size_t>(line) - 1].text;
        if (t.size() <= indicator_index || t[indicator_index] != '*') return {};
        return comment_text(t, hit_columns);
    }

    // Many lines have no tokens, so a shared empty vector is returned for them and callers can
    // loop without a test.
    const std::vector<size_t>& tokens_on(int line) const {
        static const std::vector<size_t> none;
        const auto at = by_line.find(line);
        return at == by_line.end() ? none : at->second;
    }

    // The token starting at column on line, or -1.
    long token_at(int line, int column) const {
        // Columns count from 1, so a caller with an index into the text adds one. The result is
        // signed to leave room for -1.
        for (size_t i : tokens_on(line))
            if (tokens[i].column == column) return static_cast<long>(i);
        return -1;
    }
};

// Looks at the next token alone, which works because tokens stand in source order. The last token
// of the source counts as last on its line.
bool is_last_on_line(const source_view& v, size_t i) {
    return i + 1 >= v.tokens.size() || v.tokens[i + 1].where.line != v.tokens[i].where.line;
}

// ---------------------------------------------------------------- bytes

// The bytes as both read them into lines: the same lines, the same
// columns kept.
disagreement byte_checks(std::string_view bytes, const format_settings& format) {
    size_t start = 0;
    // Runs one step past the end so that a last line without a newline is checked as well. After a
    // closing newline this step sees an empty line, which passes.
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n') {
            const char c = bytes[i];
            // A carriage return is accepted just in front of a newline, where it is part of the
            // line end.
            if (c == 0 || c == 0x1A || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
                return disagreement::stray_byte;
            if (c == '\t') return disagreement::tab;
            continue;
        }
        std::string line(bytes.substr(start, i - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = i + 1;
        // Measured after the carriage return is dropped: 255 bytes of text pass, 256 do not. This
        // also bounds the copy into the buffer below.
        if (line.size() > read_max) return disagreement::long_line;
        if (format.ibm_columns) {
            // The core's cut, in place on a line buffer, against the reading's.
            unsigned char buffer[line_buffer_size] = {};
            std::memcpy(buffer, line.data(), line.size());
            apply_ibm_columns(buffer);
            // Both sides are trimmed, so a difference in trailing blanks alone is no disagreement.
            if (trimmed(reinterpret_cast<const char*>(buffer)) != trimmed(cut_at_margin(line, true)))
                return disagreement::past_margin;
        } else if (line.size() > right_margin &&
                   line.find_first_not_of(' ', right_margin) != std::string::npos) {
            // Blanks past the margin are harmless; the first other character there is enough to
            // disagree.
            return disagreement::past_margin;
        }
    }
    return disagreement::none;
}

// The indicators both read alike, and the comment lines vantrel reads as
// something else.
disagreement line_checks(const source_view& v, bool hit_columns) {
    // Lines too short to have an indicator are passed over. A "$" is let through at this point
    // because structure_checks decides about directives by where they stand.
    for (const source_line& l : v.lines.lines) {
        if (l.text.size() <= indicator_index) continue;
        const char indicator = l.text[indicator_index];
        switch (indicator) {
        case ' ': case '*': case 'D': case 'd': case '$':
        case '-':  // continued words and literals: the word checks see what vantrel makes of them
            break;
        case '/':
            // comment_of takes text from "*" lines alone, so a "/" line is accepted here just when
            // it carries no text.
            if (!comment_text(l.text, hit_columns).empty()) return disagreement::slash_comment;
            break;
        default:
            return disagreement::odd_indicator;
        }
        if (indicator == '*' && l.text.size() > text_index && l.text[text_index] == '@')
            return disagreement::verbatim_mark;
    }
    return disagreement::none;
}

// ---------------------------------------------------------------- program

bool in_file(const location& where, int file) { return where.file == file; }

// Has to pass before the checks that follow it: they use programs[0], start from the PROCEDURE
// DIVISION's line and compare facts by line number without looking at the file.
disagreement structure_checks(const source_view& v, const source_facts& facts) {
    if (facts.programs.size() != 1) return disagreement::programs;
    const program& p = facts.programs[0];
    const int f = facts.file;
    // A fact from a member has a line number of that member, which would match some unrelated line
    // of this source.
    bool elsewhere = !in_file(p.program_id, f) || !in_file(p.procedure_division, f);
    for (const procedure& h : p.procedures) elsewhere = elsewhere || !in_file(h.header, f);
    for (const perform_fact& x : p.performs) elsewhere = elsewhere || !in_file(x.where, f);
    for (const call_fact& x : p.calls) elsewhere = elsewhere || !in_file(x.where, f);
    for (const go_to_fact& x : p.go_tos) elsewhere = elsewhere || !in_file(x.where, f);
    for (const entry_fact& x : p.entries) elsewhere = elsewhere || !in_file(x.where, f);
    for (const data_section& x : p.data_sections) elsewhere = elsewhere || !in_file(x.where, f);
    if (elsewhere) return disagreement::copied_code;
    size_t sections = 0;
    for (const procedure& h : p.procedures) sections += h.kind == procedure_kind::section ? 1 : 0;
    // The root takes one PERFORM entry, hence ">=": 899 PERFORMs and CALLs plus the root fill the
    // 900 places, and 900 of them are one too many. The other tables have no such extra entry and
    // may be filled to their capacity.
    if (p.performs.size() + p.calls.size() >= perform_capacity || sections > section_capacity ||
        facts.copies.size() > part_capacity || p.data_sections.size() > data_section_capacity)
        return disagreement::table_full;
    for (const copy_fact& c : facts.copies) {
        // A deeper COPY has its line in a member; copy_on looks at depth 1 for the same reason.
        if (c.depth > 1) return disagreement::nested_copy;
        if (c.from_literal || !c.library.empty()) return disagreement::copy_form;
    }
    for (const token& t : v.tokens)
        if (is_word(t, "REPLACE")) return disagreement::replace;
    if (p.procedure_division.line == 0) return disagreement::no_procedure_division;
    // A directive is code to vantrel (a statement that forgets the last
    // comment) and none to the reading's descriptions; before the
    // PROCEDURE DIVISION it changes neither.
    for (const source_line& l : v.lines.lines)
        if (l.kind == line_kind::directive && l.number > p.procedure_division.line) return disagreement::directive;
    for (const token& t : v.tokens)
        if (is_word(t, "DECLARATIVES")) return disagreement::declaratives;
    return disagreement::none;
}

// ------------------------------------------------------------- lexical

// Division headers: vantrel's and the reading's on the same lines.
disagreement header_checks(const source_view& v) {
    // Goes line by line and wants the same division, or none, from both sides. The word DIVISION
    // may be the next token on a later line: "DATA" alone on one line and "DIVISION" on the next
    // is a header to the tokens and none to vantrel_header, which disagrees.
    for (int line = 1; line <= v.line_count(); ++line) {
        const division seen = v.is_vantrel_code(line) ? vantrel_header(v.line_text(line)) : division::none;
        division faithful = division::none;
        size_t at = 0;
        for (size_t i : v.tokens_on(line)) {
            if (i + 1 < v.tokens.size() && is_word(v.tokens[i + 1], "DIVISION") &&
                v.tokens[i].kind == token_kind::word) {
                faithful = faithful_header(fold_word(v.tokens[i].text));
                // Remembered so that the column and spelling tests below look at the token that
                // named the division.
                at = i;
                if (faithful != division::none) break;
            }
        }
        if (seen != faithful) return disagreement::division_header;
        // From here on both sides agree on a real division, so the loop above has set the index to
        // its token and a token follows it.
        if (seen == division::none) continue;
        const token& t = v.tokens[at];
        // The tokens must also show the header as vantrel wants it: the name in column 8 and both
        // words in upper case.
        if (t.column != static_cast<int>(text_index) + 1 || t.text != fold_word(t.text) ||
            v.tokens[at + 1].text != "DIVISION")
            return disagreement::division_header;
    }
    return disagreement::none;
}

// Wants exactly one PROGRAM-ID that both sides find at the same place with the same name. Header
// lines are left out of vantrel's search, and so are lines outside the IDENTIFICATION DIVISION; a
// PROGRAM-ID token on one of those disagrees.
disagreement program_id_checks(const source_view& v, const program& p) {
    int seen = 0;
    for (int line = 1; line <= v.line_count(); ++line) {
        const bool read = v.is_vantrel_code(line) && v.line_division[static_cast<size_t>(line) - 1] == division::identification &&
                          vantrel_header(v.line_text(line)) == division::none;
        const std::string& text = v.line_text(line);
        const size_t pos = read ? text.find("PROGRAM-ID") : std::string::npos;
        for (size_t i : v.tokens_on(line)) {
            if (!is_word(v.tokens[i], "PROGRAM-ID")) continue;
            if (v.tokens[i].text != "PROGRAM-ID") return disagreement::lower_case_keyword;
            if (pos == std::string::npos) return disagreement::program_id;
        }
        if (pos == std::string::npos) continue;
        ++seen;
        // The index becomes a column by adding one. A token must start right there: in a longer
        // word such as MY-PROGRAM-ID the text is found in the middle of the token, and that
        // disagrees.
        if (v.token_at(line, static_cast<int>(pos) + 1) < 0 || line != p.program_id.line)
            return disagreement::program_id;
        const std::string name = vantrel_word(text, pos + std::strlen("PROGRAM-ID"));
        if (p.name_literal || name != p.name) return disagreement::program_id;
        if (name.size() > name_max) return disagreement::long_name;
    }
    // Zero means the name was not found, and two or more leave open which one holds.
    return seen == 1 ? disagreement::none : disagreement::program_id;
}

// PROCEDURE DIVISION's header sentence ends with the first line that
// ends with a period, as vantrel reads it; the section on the next code
// line belongs to the root.
disagreement sentence_checks(source_view& v, const program& p) {
    // The line must not be 0; structure_checks sees to that for must_agree, and project tests it
    // before the call. When this function returns a disagreement, sentence_end and root_section
    // keep their starting values.
    const int first = p.procedure_division.line;
    int end = 0;
    // Trailing blanks are already gone from the text, so the last character is the one that
    // decides.
    for (int line = first; line <= v.line_count() && end == 0; ++line)
        if (v.is_vantrel_code(line) && v.line_text(line).back() == '.') end = line;
    size_t i = 0;
    while (i < v.tokens.size() && !(v.tokens[i].where.line == first && is_word(v.tokens[i], "PROCEDURE"))) ++i;
    while (i < v.tokens.size() && v.tokens[i].kind != token_kind::period) ++i;
    // The first period token after PROCEDURE must be the one that ends the line. For "PROCEDURE
    // DIVISION. MAIN SECTION." the line does end with a period, but the first one stands in the
    // middle, so the readings disagree.
    if (end == 0 || i >= v.tokens.size() || v.tokens[i].where.line != end || !is_last_on_line(v, i))
        return disagreement::header_sentence;
    v.sentence_end = end;
    // Comment lines between the sentence and the section are skipped. If the next code line is no
    // section header, root_section stays -1.
    int next = end + 1;
    while (next <= v.line_count() && !v.is_vantrel_code(next)) ++next;
    if (next <= v.line_count() && v.line_text(next).find(section_word.pattern) != std::string::npos)
        for (size_t k = 0; k < p.procedures.size(); ++k)
            if (p.procedures[k].header.line == next && p.procedures[k].kind == procedure_kind::section)
                v.root_section = static_cast<int>(k);
    return disagreement::none;
}

// Returns the first fact on the line, as a pointer into the vector that holds as long as the
// vector is unchanged. Two facts on one line are not told apart here; word_on_line and run turn
// such lines away.
template <typename fact>
const fact* fact_on(const std::vector<fact>& facts, int line) {
    for (const fact& f : facts)
        if (f.where.line == line) return &f;
    return nullptr;
}

const copy_fact* copy_on(const source_facts& facts, int line) {
    for (const copy_fact& c : facts.copies)
        if (c.depth == 1 && c.where.line == line) return &c;
    return nullptr;
}

// Looks for the statement words on each code line as vantrel would, and holds what it finds
// against the tokens and facts. It keeps references to the view and the facts, which must outlive
// it, and needs sentence_end to be set before run.
struct line_reader {
    const source_view& v;
    const source_facts& facts;
    const program& p;
    std::set<int> read_lines;  // lines where vantrel read a statement word

    // Which of vantrel's words it reads on the line.
    std::vector<statement_word> words_read(int line) const {
        // COPY is looked for on all code lines, division headers among them; the other words
        // depend on the division.
        std::vector<statement_word> out{copy_word};
        const division d = v.line_division[static_cast<size_t>(line) - 1];
        if (vantrel_header(v.line_text(line)) != division::none) return out;
        if (d == division::data) out.push_back(section_word);
        // Lines up to and including the end of the header sentence are not searched for sections
        // or statements.
        if (d == division::procedure && line > v.sentence_end) {
            out.push_back(section_word);
            out.push_back(perform_word);
            out.push_back(call_word);
        }
        return out;
    }

    // Whether the reading has a fact of the word's kind on the line.
    bool fact_here(int line, const statement_word& w) const {
        if (std::strcmp(w.word, copy_word.word) == 0) return copy_on(facts, line) != nullptr;
        if (std::strcmp(w.word, perform_word.word) == 0) return fact_on(p.performs, line) != nullptr;
        if (std::strcmp(w.word, call_word.word) == 0) return fact_on(p.calls, line) != nullptr;
        // SECTION has two kinds of fact, a header in the PROCEDURE DIVISION or a section of the
        // DATA DIVISION, and either will do.
        for (const procedure& h : p.procedures)
            if (h.kind == procedure_kind::section && h.header.line == line) return true;
        return fact_on(p.data_sections, line) != nullptr;
    }

    // Sets the place where the pattern is found against the tokens that are this keyword. Both
    // absent is agreement; if just one side has the word, the reason is worked out from the token.
    // If both have it at the same place, read_word compares what follows.
    disagreement word_on_line(int line, const statement_word& w) {
        const std::string& text = v.line_text(line);
        const size_t pos = text.find(w.pattern);
        std::vector<size_t> written;
        for (size_t i : v.tokens_on(line))
            if (v.tokens[i].kind == token_kind::word && is_word(v.tokens[i], w.word)) written.push_back(i);
        // A keyword not in upper case is no keyword to vantrel: a difference
        // where the reading takes a fact from it.
        const bool lower = std::any_of(written.begin(), written.end(), [&](size_t i) { return v.tokens[i].text != w.word; });
        if (lower && fact_here(line, w)) return disagreement::lower_case_keyword;
        // What is left are the upper case keywords, the ones vantrel could see. The lower case
        // ones dropped here had no fact on this line.
        written.erase(std::remove_if(written.begin(), written.end(), [&](size_t i) { return v.tokens[i].text != w.word; }),
                      written.end());
        // find stops at the first match, so a second keyword of the same kind would go unseen.
        if (written.size() > 1) return disagreement::two_on_a_line;
        if (pos == std::string::npos) {
            if (written.empty()) return disagreement::none;
            if (v.in_exec[written[0]]) return disagreement::exec_block;
            // A keyword at the end of its line lacks the blank after it because the text is
            // trimmed, so its operand must come later. Anywhere else something stands directly
            // against the keyword.
            return is_last_on_line(v, written[0]) ? disagreement::target_next_line : disagreement::keyword_glued;
        }
        // One is added to step over the pattern's blank and one to turn the index into a column: a
        // match at index 11 has its keyword at index 12, which is column 13.
        const long at = v.token_at(line, static_cast<int>(pos) + 2);
        // No keyword token starts there when the match lies inside a literal, or when it is the
        // front of a longer word such as SECTION-A.
        if (at < 0 || written.empty() || static_cast<size_t>(at) != written[0]) return disagreement::keyword_in_literal;
        if (v.in_exec[written[0]]) return disagreement::exec_block;
        read_lines.insert(line);
        return read_word(line, w, pos + std::strlen(w.pattern), written[0]);
    }

    // Here after is an index into the line's text, just behind the pattern, while keyword is an
    // index into the tokens.
    disagreement read_word(int line, const statement_word& w, size_t after, size_t keyword) {
        const std::string& text = v.line_text(line);
        const std::string word = vantrel_word(text, after);
        if (std::strcmp(w.word, copy_word.word) == 0) {
            const copy_fact* c = copy_on(facts, line);
            return c != nullptr && c->member == word ? disagreement::none : disagreement::word_read_differently;
        }
        if (std::strcmp(w.word, section_word.word) == 0) return section_line(line);
        if (std::strcmp(w.word, perform_word.word) == 0) {
            const perform_fact* f = fact_on(p.performs, line);
            // Without a fact the PERFORM is inline. The words listed below are accepted; with
            // "PERFORM WS-N TIMES" the word is WS-N, which would pass for a target, so that
            // disagrees.
            if (f == nullptr)
                return word == "WITH" || word == "UNTIL" || word == "VARYING" ? disagreement::none
                                                                              : disagreement::inline_perform;
            if (word != f->first) return disagreement::word_read_differently;
            if (!f->last.empty()) return disagreement::perform_thru;
            // In "PERFORM A OF B" the keyword is followed by A at +1 and OF at +2.
            if (keyword + 2 < v.tokens.size() &&
                (is_word(v.tokens[keyword + 2], "OF") || is_word(v.tokens[keyword + 2], "IN")))
                return disagreement::qualified_name;
            return word.size() > name_max ? disagreement::long_name : disagreement::none;
        }
        const call_fact* f = fact_on(p.calls, line);
        if (f == nullptr || keyword + 1 >= v.tokens.size()) return disagreement::word_read_differently;
        if (!f->literal) return disagreement::call_identifier;
        // Compared with the token's text as written, not with the fact's target, because vantrel
        // cuts its word from the line itself.
        if (v.tokens[keyword + 1].text != word) return disagreement::word_read_differently;
        return word.size() > call_word_max ? disagreement::long_name : disagreement::none;
    }

    // A line with " SECTION": a data section or a section header whose
    // name vantrel takes from the line's first word.
    disagreement section_line(int line) const {
        // Starts at column 8, so "WORKING-STORAGE SECTION." written there gives WORKING-STORAGE.
        const std::string name = vantrel_word(v.line_text(line), text_index);
        if (v.line_division[static_cast<size_t>(line) - 1] == division::data) {
            for (const data_section& d : p.data_sections)
                if (d.where.line == line && d.name == name) return disagreement::none;
            return disagreement::section_header;
        }
        for (const procedure& h : p.procedures)
            if (h.kind == procedure_kind::section && h.header.line == line && h.name == name)
                return name.size() > name_max ? disagreement::long_name : disagreement::none;
        return disagreement::section_header;
    }

    // Works in both directions: first, what vantrel finds must match the facts, and then no fact
    // may stand on a line where vantrel found nothing.
    disagreement run() {
        for (int line = 1; line <= v.line_count(); ++line) {
            if (!v.is_vantrel_code(line)) continue;
            int read = 0;
            for (const statement_word& w : words_read(line)) {
                const disagreement d = word_on_line(line, w);
                if (d != disagreement::none) return d;
                // Counts different words on one line, as in "IF A PERFORM B ELSE CALL C". Because
                // such lines are refused, a line number in read_lines stands for a single word,
                // and the tests after the loop can do without its kind.
                if (v.line_text(line).find(w.pattern) != std::string::npos) ++read;
            }
            if (read > 1) return disagreement::two_on_a_line;
        }
        // Every fact of the reading stands where vantrel read a word.
        for (const perform_fact& f : p.performs)
            if (read_lines.count(f.where.line) == 0) return disagreement::word_read_differently;
        for (const call_fact& f : p.calls)
            if (read_lines.count(f.where.line) == 0) return disagreement::word_read_differently;
        for (const copy_fact& c : facts.copies)
            if (read_lines.count(c.where.line) == 0) return disagreement::word_read_differently;
        for (const data_section& d : p.data_sections)
            if (read_lines.count(d.where.line) == 0) return disagreement::section_header;
        for (const procedure& h : p.procedures)
            if (h.kind == procedure_kind::section && read_lines.count(h.header.line) == 0)
                return disagreement::section_header;
        return disagreement::none;
    }
};

// ---------------------------------------------------------- procedures

// The section each procedure stands in (its own index for a section), -1
// outside any.
std::vector<int> sections_of(const program& p) {
    std::vector<int> out;
    int section = -1;
    for (size_t k = 0; k < p.procedures.size(); ++k) {
        // Set before the push, so a section gets its own index. A paragraph, a section and a
        // paragraph in that order give -1, 1, 1.
        if (p.procedures[k].kind == procedure_kind::section) section = static_cast<int>(k);
        out.push_back(section);
    }
    return out;
}

// The procedure a statement on line stands in, -1 before the first.
int procedure_at(const program& p, int line) {
    // Keeps the last header at or above the line, which needs the procedures in source order and
    // their lines from the same file.
    int found = -1;
    for (size_t k = 0; k < p.procedures.size(); ++k)
        if (p.procedures[k].header.line <= line) found = static_cast<int>(k);
    return found;
}

disagreement procedure_checks(const source_view& v, const program& p) {
    const std::vector<int> section = sections_of(p);
    // The section key: the root's own text is outside any section.
    auto key = [&](int k) { return k < 0 || section[static_cast<size_t>(k)] == v.root_section ? -1 : section[static_cast<size_t>(k)]; };
    // vantrel draws a performed paragraph as a leaf and gives what it
    // performs to its section: the same only for a paragraph that performs
    // and calls nothing.
    std::vector<bool> names_code(p.procedures.size(), false);
    // Marks the procedures that contain a PERFORM or CALL. A statement before the first procedure
    // has none to mark.
    for (const perform_fact& f : p.performs) {
        const int k = procedure_at(p, f.where.line);
        if (k >= 0) names_code[static_cast<size_t>(k)] = true;
    }
    for (const call_fact& f : p.calls) {
        const int k = procedure_at(p, f.where.line);
        if (k >= 0) names_code[static_cast<size_t>(k)] = true;
    }
    // Goes by name alone, so if several paragraphs share the performed name, one of them with a
    // PERFORM or CALL is enough to disagree.
    for (const perform_fact& f : p.performs)
        for (size_t k = 0; k < p.procedures.size(); ++k)
            if (p.procedures[k].kind == procedure_kind::paragraph && same_word(p.procedures[k].name, f.first) &&
                names_code[k])
                return disagreement::perform_paragraph;
    for (const go_to_fact& g : p.go_tos) {
        // With no target named there is nothing to compare, so it counts as leaving the section.
        if (g.targets.empty()) return disagreement::go_to_out_of_section;
        // The key is -1 for the root's section as well as for text outside any section, so a GO TO
        // between those two stays inside.
        const int from = key(procedure_at(p, g.where.line));
        for (const std::string& target : g.targets) {
            // All procedures with the target's name must be paragraphs with the same key. If
            // sections A and B both have a paragraph P, a GO TO P from A matches the first and
            // fails on the second. A name that is not found stays false, and the name of a section
            // fails too.
            bool inside = false;
            for (size_t k = 0; k < p.procedures.size(); ++k) {
                const procedure& h = p.procedures[k];
                if (!same_word(h.name, target)) continue;
                inside = h.kind == procedure_kind::paragraph && key(static_cast<int>(k)) == from;
                if (!inside) break;
            }
            if (!inside) return disagreement::go_to_out_of_section;
        }
    }
    return disagreement::none;
}

// ---------------------------------------------------------- comments

// Lines where vantrel forgets the last comment: a COPY, a statement of
// the PROCEDURE DIVISION after its header sentence (not a header).
bool forgets_comment(const source_view& v, const source_facts& facts, int line) {
    // The first test also covers comment and blank lines, which leave a held comment as it is.
    if (!v.is_vantrel_code(line)) return false;
    if (copy_on(facts, line) != nullptr) return true;
    return v.line_division[static_cast<size_t>(line) - 1] == division::procedure && line > v.sentence_end &&
           v.line_text(line).find(section_word.pattern) == std::string::npos;
}

// Whether vantrel still holds a comment when it reaches line, from before
// the code line nearest above it (the faithful reading stops there).
bool comment_held_past_code(const source_view& v, const source_facts& facts, int line, bool hit_columns) {
    int k = line - 1;
    while (k >= 1 && !v.is_vantrel_code(k)) --k;
    for (; k >= 1 && !forgets_comment(v, facts, k); --k)
        if (!v.comment_of(k, hit_columns).empty()) return true;
    return false;
}

// Whether a comment stands between the line above and the nearest code line.
bool comment_before(const source_view& v, int line, bool hit_columns) {
    // Stops at the nearest code line above, so it covers the comments that stand directly over the
    // line.
    for (int k = line - 1; k >= 1 && !v.is_vantrel_code(k); --k)
        if (!v.comment_of(k, hit_columns).empty()) return true;
    return false;
}

disagreement description_checks(const source_view& v, const source_facts& facts, const program& p, bool hit) {
    for (size_t j = 0; j < p.procedures.size(); ++j) {
        const procedure& h = p.procedures[j];
        // Paragraphs have no entry among the projected sections and neither does the root's
        // section, so their comments are not compared.
        if (h.kind != procedure_kind::section || static_cast<int>(j) == v.root_section) continue;
        const bool before = comment_before(v, h.header.line, hit);
        for (int k = h.header.line + 1; k <= v.line_count() && !v.is_vantrel_code(k); ++k) {
            const std::string text = v.comment_of(k, hit);
            if (text.empty()) continue;
            // A comment below the header passes when another stood above it and its own text does
            // not start with G.
            if (text[0] == 'G' || !before) return disagreement::comment_after_header;
        }
        // With no comment directly above, one held from further up would still be vantrel's for
        // this section, while the faithful reading has none.
        if (!before && comment_held_past_code(v, facts, h.header.line, hit)) return disagreement::shared_comment;
    }
    return disagreement::none;
}

std::string found_title(const copy_fact& c, const reading_run& run, bool hit) {
    // A member that was not read has no text to search. An empty result means "no title", which
    // cannot be mistaken for a title since member_title puts brackets around what it finds.
    if (c.outcome != copy_outcome::read) return {};
    const member_text text = run.lookup.find(member_request{c.member, c.library});
    return text.found ? member_title(text.bytes, hit) : std::string();
}

disagreement part_checks(const source_view& v, const source_facts& facts, const reading_run& run, bool hit) {
    for (const copy_fact& c : facts.copies) {
        // A member with a title is passed over whatever comments stand above its COPY.
        if (!found_title(c, run, hit).empty()) continue;
        if (comment_before(v, c.where.line, hit) || comment_held_past_code(v, facts, c.where.line, hit))
            return disagreement::untitled_after_comment;
    }
    return disagreement::none;
}

// vantrel's description of a section: 63 bytes at most, without the
// section's name before it.
std::string tidied(const std::string& name, const std::string& description) {
    char cut[desc_size];
    // Cut first and stripped afterwards, so the name counts towards the 63 bytes and a stripped
    // description comes out shorter. For the section INIT, "INIT opens the files" becomes "opens
    // the files".
    copy_bounded(cut, sizeof cut, description.c_str());
    size_t start = 0;
    if (std::strncmp(cut, name.c_str(), name.size()) == 0) {
        start = name.size();
        while (cut[start] == ' ') ++start;
    }
    return std::string(cut + start);
}

}  // namespace

const char* disagreement_name(disagreement d) {
    // There is no default label, so a compiler can warn when a new enumerator is left out. A value
    // outside the enumeration gives "?".
    switch (d) {
    case disagreement::none: return "none";
    case disagreement::stray_byte: return "stray byte";
    case disagreement::long_line: return "line over 255 bytes";
    case disagreement::tab: return "tab";
    case disagreement::past_margin: return "text past the margin";
    case disagreement::odd_indicator: return "odd indicator";
    case disagreement::directive: return "compiler directive";
    case disagreement::slash_comment: return "\"/\" line with text";
    case disagreement::verbatim_mark: return "\"@\" comment";
    case disagreement::programs: return "not one program";
    case disagreement::table_full: return "table full";
    case disagreement::copied_code: return "code in a member";
    case disagreement::nested_copy: return "nested COPY";
    case disagreement::copy_form: return "COPY literal or library";
    case disagreement::replace: return "REPLACE";
    case disagreement::no_procedure_division: return "no PROCEDURE DIVISION";
    case disagreement::declaratives: return "DECLARATIVES";
    case disagreement::lower_case_keyword: return "lower case keyword";
    case disagreement::keyword_in_literal: return "keyword in a literal or word";
    case disagreement::keyword_glued: return "keyword without blanks";
    case disagreement::two_on_a_line: return "two statement words on a line";
    case disagreement::word_read_differently: return "word read differently";
    case disagreement::division_header: return "division header";
    case disagreement::program_id: return "PROGRAM-ID";
    case disagreement::header_sentence: return "header sentence";
    case disagreement::section_header: return "section header line";
    case disagreement::target_next_line: return "operand on the next line";
    case disagreement::inline_perform: return "inline PERFORM read as a target";
    case disagreement::perform_thru: return "PERFORM THRU";
    case disagreement::qualified_name: return "qualified name";
    case disagreement::perform_paragraph: return "PERFORM of a paragraph";
    case disagreement::go_to_out_of_section: return "GO TO out of its section";
    case disagreement::call_identifier: return "CALL of an identifier";
    case disagreement::exec_block: return "keyword in EXEC";
    case disagreement::long_name: return "name past 31 bytes";
    case disagreement::comment_after_header: return "comment after a header";
    case disagreement::shared_comment: return "comment held over a header";
    case disagreement::untitled_after_comment: return "untitled member after a comment";
    }
    return "?";
}

// Expects facts taken from these same bytes with the same format, since the view is built anew and
// matched with them by line. The order matters: the byte checks guard the reading into lines,
// structure_checks makes programs[0] usable, and sentence_checks fills in what later steps need.
disagreement must_agree(std::string_view bytes, const format_settings& format, const source_facts& facts,
                        const reading_run& run) {
    disagreement d = byte_checks(bytes, format);
    if (d != disagreement::none) return d;
    source_view v(bytes, format, facts.file, run.limits);
    if ((d = line_checks(v, format.hit_columns)) != disagreement::none) return d;
    if ((d = structure_checks(v, facts)) != disagreement::none) return d;
    const program& p = facts.programs[0];
    if ((d = header_checks(v)) != disagreement::none) return d;
    if ((d = program_id_checks(v, p)) != disagreement::none) return d;
    if ((d = sentence_checks(v, p)) != disagreement::none) return d;
    line_reader reader{v, facts, p, {}};
    if ((d = reader.run()) != disagreement::none) return d;
    if ((d = procedure_checks(v, p)) != disagreement::none) return d;
    if ((d = description_checks(v, facts, p, format.hit_columns)) != disagreement::none) return d;
    return part_checks(v, facts, run, format.hit_columns);
}

// Usable whether or not the readings agree. It returns empty tables when there is no program, and
// takes the first when there are several.
projected_tables project(std::string_view bytes, const format_settings& format, const source_facts& facts,
                         const reading_run& run) {
    projected_tables out;
    if (facts.programs.empty()) return out;
    const program& p = facts.programs[0];
    source_view v(bytes, format, facts.file, run.limits);
    // The result is dropped on purpose of the tables: called for root_section, which stays -1 if
    // the header sentence does not fit, and then no section is treated as the root's.
    if (p.procedure_division.line != 0) sentence_checks(v, p);
    out.program_name = p.name;
    for (const data_section& d : p.data_sections) out.data_sections.push_back(d.name);
    for (const copy_fact& c : facts.copies)
        out.parts.push_back({c.member, found_title(c, run, format.hit_columns), c.outcome == copy_outcome::read});
    // Without a PROCEDURE DIVISION even the root entry is left out, so entries and sections are
    // empty.
    if (p.procedure_division.line == 0) return out;

    // The caller is the section the reading says the statement stands in
    // (its procedure, a paragraph's section); the root's own text, before
    // any section or in the root's section, is the program's.
    const std::string root_name =
        v.root_section < 0 ? std::string() : p.procedures[static_cast<size_t>(v.root_section)].name;
    // Names may repeat, so the last procedure of that name at or above the line is taken. A
    // statement in paragraph P of section S gives S; one in the root's section, or in a paragraph
    // outside any section, gives the program's name.
    auto caller_of = [&](const std::string& from, int line) {
        const procedure* in = nullptr;
        for (const procedure& h : p.procedures)
            if (h.name == from && h.header.line <= line) in = &h;
        if (in == nullptr) return p.name;
        const std::string& name = in->kind == procedure_kind::section ? in->name : in->section;
        return name.empty() || name == root_name ? p.name : name;
    };
    // PERFORMs and CALLs in line order; a CALL's callee as written, in brackets.
    std::vector<std::pair<int, projected_entry>> statements;
    for (const perform_fact& f : p.performs)
        statements.push_back({f.where.line, {caller_of(f.from, f.where.line), f.first, projected_kind::perform}});
    for (const call_fact& f : p.calls) {
        // The fact's target stands unless a CALL token with another token after it is found on the
        // line.
        std::string written = f.target;
        for (size_t i : v.tokens_on(f.where.line))
            if (is_word(v.tokens[i], "CALL") && i + 1 < v.tokens.size()) written = v.tokens[i + 1].text;
        statements.push_back({f.where.line, {caller_of(f.from, f.where.line), "[" + written + "]", projected_kind::call}});
    }
    // The sort is stable and PERFORMs were added first, so on the same line a PERFORM stays ahead
    // of a CALL.
    std::stable_sort(statements.begin(), statements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The root comes first and has no caller.
    out.entries.push_back({"", p.name, projected_kind::root});
    std::set<std::pair<std::string, std::string>> pairs;
    for (auto& s : statements)
        if (pairs.insert({s.second.caller, s.second.callee}).second) out.entries.push_back(std::move(s.second));

    // Sections without a description are left out, so this list can be shorter than the program's
    // list of sections.
    for (size_t k = 0; k < p.procedures.size(); ++k) {
        const procedure& h = p.procedures[k];
        if (h.kind != procedure_kind::section || static_cast<int>(k) == v.root_section || h.description.empty())
            continue;
        out.sections.push_back({h.name, tidied(h.name, h.description)});
    }
    return out;
}

// Returns the first comment line with usable text, in brackets, or an empty string if there is
// none. It works on raw bytes and needs no view or tokens.
std::string member_title(std::string_view bytes, bool hit_columns) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line over 255 bytes is taken in pieces, and each piece is tested like a line of its
        // own: 300 bytes give one piece of 255 and one of 45.
        for (size_t piece = 0; piece < line.size(); piece += read_max) {
            unsigned char buffer[line_buffer_size] = {};
            const std::string_view part = line.substr(piece, read_max);
            std::memcpy(buffer, part.data(), part.size());
            // The length is taken up to the first zero byte, so anything behind a zero in the
            // piece is ignored.
            const int length = trim_trailing(buffer, static_cast<int>(std::strlen(reinterpret_cast<const char*>(buffer))));
            if (length <= shortest_useful_length) continue;
            if (buffer[indicator_index] != '*' || buffer[text_index] == '#') continue;
            // Changes the buffer in place and returns the new length; if nothing is left from the
            // text column on, the search goes on. The directive test and the title below both use
            // the changed text.
            if (normalise_comment(buffer, length, hit_columns) <= text_index) continue;
            if (is_listing_directive(buffer + text_index)) continue;
            const std::string text(reinterpret_cast<const char*>(buffer + text_index));
            return "[" + text.substr(0, title_text_max) + "]";
        }
    }
    return {};
}

}  // namespace cobol
