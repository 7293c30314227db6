#include "cobol/tokens.h"

#include <functional>

#include "cobol/word_scan.h"
#include "cobol/words.h"
#include "text/shift_jis.h"

namespace cobol {

namespace {

constexpr size_t area_width = right_margin - area_index;  // columns 8-72
constexpr int area_a_last_column = 11;

bool is_lead(char c) { return is_lead_byte(static_cast<unsigned char>(c)); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// A period, comma or semicolon separates when a blank or the line's end
// follows it.
bool separates(std::string_view s, size_t i) { return i + 1 >= s.size() || s[i + 1] == ' '; }

// The paragraphs of the IDENTIFICATION DIVISION whose text is a comment
// entry: free text up to the next line with something in area A.
bool is_comment_entry_paragraph(const token& t) {
    for (const char* name : {"AUTHOR", "INSTALLATION", "DATE-WRITTEN", "DATE-COMPILED", "SECURITY", "REMARKS"})
        if (is_word(t, name)) return true;
    return false;
}

// Letters that may stand before a literal's opening quote.
bool is_literal_prefix(std::string_view word) {
    const std::string p = fold_word(word);
    return p == "X" || p == "N" || p == "G" || p == "Z" || p == "NX" || p == "B" || p == "BX";
}

struct tokenizer {
    tokenizer(const reading_limits& limits, diagnostic_list& diagnostics, int file, text_store& texts,
              std::vector<token>& out)
        : limits(limits), diagnostics(diagnostics), file(file), texts(texts), out(out) {}

    const reading_limits& limits;
    diagnostic_list& diagnostics;
    int file;
    text_store& texts;
    std::vector<token>& out;
    bool views = true;  // false: every text a copy in texts (the plain form)
    bool literal_open = false;  // out.back() is a literal still open at its line's end
    char quote = '"';
    bool full = false;
    bool in_comment_entry = false;
    // out.back() is a literal whose closing quote stood in column 72: with a
    // continuation that begins with two quotes, it was half of a doubled one.
    bool closed_at_margin = false;
    int line = 0;

    // to then more. A text that more goes straight on in from (the same
    // line's bytes) grows as a view; any other is kept in texts.
    void extend(std::string_view& to, std::string_view from, std::string_view more) {
        if (more.empty()) return;
        if (to.empty()) {
            to = views ? more : texts.keep(std::string(more));
            return;
        }
        const std::less_equal<const char*> before;
        const char* end = to.data() + to.size();
        if (views && end == more.data() && before(from.data(), to.data()) && before(end, from.data() + from.size())) {
            to = std::string_view(to.data(), to.size() + more.size());
            return;
        }
        to = texts.joined(to, more);
    }

    void add_bytes(std::string_view& to, std::string_view from, size_t start, size_t count) {
        if (to.size() >= limits.max_token_bytes) return;
        extend(to, from, from.substr(start, std::min(count, limits.max_token_bytes - to.size())));
    }

    // A new token's text: count bytes of s from start, at most
    // max_token_bytes (add_bytes to an empty text).
    std::string_view fresh_text(std::string_view s, size_t start, size_t count) {
        const std::string_view text = s.substr(start, std::min(count, limits.max_token_bytes));
        return views || text.empty() ? text : texts.keep(std::string(text));
    }

    // n blanks after to, n cut so that to keeps at most max_token_bytes.
    void pad(std::string_view& to, size_t n) {
        n = std::min(n, limits.max_token_bytes - std::min(limits.max_token_bytes, to.size()));
        if (n > 0) to = texts.joined(to, std::string(n, ' '));
    }

    // Out of line and cold, so that push needs no frame for the report.
    [[gnu::cold, gnu::noinline]] void report_full() {
        if (!full) diagnostics.add(problem::limit_reached, location{file, line}, "max_tokens_per_file");
        full = true;
    }

    // Appends the token made in its place: a token built aside and copied
    // in is read back whole just after its byte-sized fields are written,
    // which stalls the copy.
    bool push(token_kind kind, std::string_view text, int column, bool glued) {
        if (out.size() >= limits.max_tokens_per_file) {
            report_full();
            return false;
        }
        out.emplace_back(kind, text, location{file, line}, static_cast<unsigned char>(column), glued, comma_pending,
                         free_form);
        comma_pending = false;
        return true;
    }

    // Reads a literal's characters from s[i] until its closing quote or the
    // line's end; returns the index after it.
    size_t literal_body(std::string_view s, size_t i) {
        token& t = out.back();
        // The text takes every byte; the value the bytes from piece on,
        // a doubled quote's second left out. Each added in one run.
        const size_t start = i;
        size_t piece = i;
        while (i < s.size()) {
            if (s[i] == quote) {
                if (i + 1 < s.size() && s[i + 1] == quote) {
                    add_bytes(t.value, s, piece, i + 1 - piece);
                    i += 2;
                    piece = i;
                    continue;
                }
                add_bytes(t.value, s, piece, i - piece);
                add_bytes(t.text, s, start, i + 1 - start);
                literal_open = false;
                closed_at_margin = !free_form && i + 1 == area_width;
                return i + 1;
            }
            i += (is_lead(s[i]) && i + 1 < s.size()) ? 2 : 1;
        }
        add_bytes(t.value, s, piece, i - piece);
        add_bytes(t.text, s, start, i - start);
        // Open at the margin: the literal runs through column 72. A free
        // line has no margin to pad to.
        const size_t blanks = !free_form && area_width > s.size() ? area_width - s.size() : 0;
        pad(t.value, blanks);
        pad(t.text, blanks);
        literal_open = true;
        return i;
    }

    // Starts the literal whose opening quote is s[i]; returns the index after it.
    size_t start_literal(std::string_view s, size_t i, std::string_view prefix, int column, bool glued) {
        std::string_view text = prefix;
        extend(text, s, s.substr(i, 1));
        quote = s[i];
        if (!push(token_kind::literal, text, column, glued)) return s.size();
        return literal_body(s, i + 1);
    }

    void close_open_literal() {
        if (!literal_open) return;
        diagnostics.add(problem::unterminated_literal, out.back().where, std::string(out.back().text.substr(0, 40)));
        literal_open = false;
    }

    // A word (or number, or operator) from s[i]: up to a blank, a quote, a
    // parenthesis or a separating period, comma or semicolon.
    size_t word_run(std::string_view s, size_t i, bool glued) {
        const size_t start = i;
        i = word_end(s, i);
        const std::string_view text = fresh_text(s, start, i - start);
        const int column = column_of(start);
        if (i < s.size() && is_quote(s[i]) && is_literal_prefix(text)) {
            return start_literal(s, i, text, column, glued);
        }
        if (glued && !out.empty() && out.back().kind == token_kind::word && glue_into_previous) {
            add_bytes(out.back().text, text, 0, text.size());
        } else {
            push(token_kind::word, text, column, glued);
        }
        return i;
    }

    bool glue_into_previous = false;
    bool comma_pending = false;  // a separating comma or semicolon since the last token
    bool free_form = false;      // the line being read is in free format

    // The column of area[i]: from column 8 in fixed format, 1 in free.
    int column_of(size_t i) const { return static_cast<int>(i + (free_form ? 1 : area_index + 1)); }

    void code_line(std::string_view area, bool continuation) {
        if (in_comment_entry) {
            if (area.find_first_not_of(' ') >= area_b_index - area_index) return;
            in_comment_entry = false;
        }
        size_t i = 0;
        bool glued = false;
        const bool reopen = closed_at_margin;
        closed_at_margin = false;
        if (continuation) {
            i = area.find_first_not_of(' ');
            if (i == std::string_view::npos) return;
            if (reopen && !literal_open && i + 1 < area.size() && area[i] == quote && area[i + 1] == quote) {
                const std::string_view doubled = area.substr(i, 1);
                add_bytes(out.back().value, doubled, 0, 1);
                add_bytes(out.back().text, doubled, 0, 1);
                literal_open = true;
                i = literal_body(area, i + 2);
            } else if (literal_open) {
                if (area[i] == quote) {
                    i = literal_body(area, i + 1);
                } else {
                    diagnostics.add(problem::continuation_without_quote, location{file, line}, "");
                    literal_open = false;
                }
            } else {
                // The first character follows the last one of the line
                // before, a period that ended that line included: a number
                // continued over its point is one word.
                if (out.size() >= 2 && out.back().kind == token_kind::period && out.back().glued &&
                    out[out.size() - 2].kind == token_kind::word && !is_quote(area[i])) {
                    out.pop_back();
                    out.back().text = texts.joined(out.back().text, ".");
                }
                glued = true;
                glue_into_previous = true;
            }
        } else {
            close_open_literal();
        }
        // Each byte's class from one table: a blank, a separator, a quote or
        // a delimiter is told apart by one load; anything else starts a word.
        while (i < area.size() && !full && !literal_open) {
            if (area[i] == ' ') {
                // A run of blanks passed at once, without the loop's tests.
                do ++i; while (i < area.size() && area[i] == ' ');
                glued = false;
                glue_into_previous = false;
                continue;
            }
            const byte_class k = class_of(area[i]);
            if (k == byte_class::comma && separates(area, i)) {
                ++i;
                glued = false;
                comma_pending = true;
                continue;
            }
            if (k == byte_class::star && i + 1 < area.size() && area[i + 1] == '>') break;  // floating comment
            const int column = column_of(i);
            if (k == byte_class::period && separates(area, i)) {
                simple(token_kind::period, ".", column, glued);
                ++i;
            } else if (k == byte_class::paren) {
                const bool open = area[i] == '(';
                simple(open ? token_kind::open_paren : token_kind::close_paren, open ? "(" : ")", column, glued);
                ++i;
            } else if (k == byte_class::equals && i + 1 < area.size() && area[i + 1] == '=') {
                simple(token_kind::pseudo_delimiter, "==", column, glued);
                i += 2;
            } else if (k == byte_class::quote) {
                i = start_literal(area, i, "", column, glued);
            } else {
                i = word_run(area, i, glued);
                if (!free_form && i < area.size() && area[i] == '.' && out.back().column <= area_a_last_column &&
                    is_comment_entry_paragraph(out.back())) {
                    simple(token_kind::period, ".", column_of(i), true);
                    in_comment_entry = true;
                    return;
                }
            }
            glued = true;
            glue_into_previous = false;
        }
    }

    void simple(token_kind kind, std::string_view text, int column, bool glued) { push(kind, text, column, glued); }
};

}  // namespace

namespace {

void tokenize_lines(const file_lines& lines, int file, const reading_limits& limits, diagnostic_list& diagnostics,
                    text_store& texts, bool views, std::vector<token>& out) {
    out.clear();
    tokenizer z(limits, diagnostics, file, texts, out);
    z.views = views;
    for (const source_line& l : lines.lines) {
        if (z.full) break;
        if (l.kind != line_kind::code && l.kind != line_kind::continuation) continue;
        z.line = l.number;
        z.free_form = l.free_form;
        const std::string_view area = l.text.size() > area_index ? l.text.substr(area_index) : std::string_view();
        z.code_line(area, l.kind == line_kind::continuation);
    }
    z.close_open_literal();
}

}  // namespace

void tokenize_into(const file_lines& lines, int file, const reading_limits& limits, diagnostic_list& diagnostics,
                   text_store& texts, std::vector<token>& out) {
    tokenize_lines(lines, file, limits, diagnostics, texts, true, out);
}

std::vector<token> tokenize_kept(const file_lines& lines, int file, const reading_limits& limits,
                                 diagnostic_list& diagnostics, text_store& texts) {
    std::vector<token> out;
    tokenize_lines(lines, file, limits, diagnostics, texts, false, out);
    return out;
}

std::vector<token> tokenize(const file_lines& lines, int file, const reading_limits& limits,
                            diagnostic_list& diagnostics, text_store& texts) {
    std::vector<token> out;
    tokenize_into(lines, file, limits, diagnostics, texts, out);
    return out;
}

}  // namespace cobol
