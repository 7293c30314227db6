// The tokens of one file's code lines: words, literals, periods, the
// pseudo-text delimiter "==" and parentheses. Blanks, commas and semicolons
// that separate are dropped; "*>" ends the line as a comment. A literal or
// a word cut by column 72 goes on in the continuation line ("-"). Nothing
// in a literal or a comment is ever seen as a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/limits.h"
#include "cobol/source_lines.h"
#include "cobol/text_store.h"
#include "cobol/words.h"

namespace cobol {

enum class token_kind : unsigned char {
    word, literal, period, pseudo_delimiter, open_paren, close_paren,
    copy_mark,  // where a COPY statement stood once members are copied in
};

// The wide fields first, the byte-sized last, the flags one bit each: 48
// bytes a token, so that more of a source's tokens stay in the cache.
struct token {
    token() : glued(false), comma_before(false), free_form(false) {}
    // A token with every field given: made whole where it is stored, its
    // byte-sized fields are written once.
    token(token_kind kind, std::string_view text, location where, unsigned char column, bool glued,
          bool comma_before, bool free_form)
        : text(text), where(where), column(column), kind(kind), glued(glued), comma_before(comma_before),
          free_form(free_form) {}

    // As written: a word's spelling, a literal with its prefix and quotes
    // (a continued literal as one). Views the file's line texts, or the
    // text_store of the step that made the text.
    std::string_view text;
    // A literal's characters between its quotes, a doubled quote made one.
    std::string_view value;
    location where;
    int mark = -1;         // copy_mark: the COPY's index among the source's copies
    // 1-based column of the first byte: at most 72 on a fixed line, 255 on
    // a free one (free_right_margin), so one byte holds it.
    unsigned char column = 0;
    token_kind kind = token_kind::word;
    bool glued : 1;         // no blank between this token and the one before
    bool comma_before : 1;  // a separating comma or semicolon stood just before it
    bool free_form : 1;     // read from a free-format line: no area A, columns from 1
};

static_assert(free_right_margin <= 255, "a token's column is kept in one byte");

// A word of that spelling, case-blind; upper is in upper-case ASCII.
// Inline, with the length compared first: most tokens are asked for
// several words and are none of them.
inline bool is_word(const token& t, std::string_view upper) {
    return t.kind == token_kind::word && same_as_upper(t.text, upper);
}

// The tokens of the file's code lines, in order. Their texts view the
// lines, or texts (continued literals, joined words): both must outlive
// the tokens.
std::vector<token> tokenize(const file_lines& lines, int file, const reading_limits& limits,
                            diagnostic_list& diagnostics, text_store& texts);

// The same into out (emptied first, its room kept).
void tokenize_into(const file_lines& lines, int file, const reading_limits& limits, diagnostic_list& diagnostics,
                   text_store& texts, std::vector<token>& out);

// The same with every text kept in texts as a copy, none viewing the
// lines: the plain form the test holds the views to.
std::vector<token> tokenize_kept(const file_lines& lines, int file, const reading_limits& limits,
                                 diagnostic_list& diagnostics, text_store& texts);

}  // namespace cobol
