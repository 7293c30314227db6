// Text replacement of COPY ... REPLACING and of the REPLACE statement, on
// tokens: an operand is pseudo-text (== ... ==), a literal, or a word or
// an identifier (its qualifiers and parenthesised subscripts with it).
// Words match case-blind, literals exactly. LEADING and TRAILING replace
// the start or end of a word, and a pattern ":TAG:" matches inside words.
// A replacement that leaves parts of a word side by side (FLG-(TAG)-OK with
// (TAG) replaced) joins them again. A word so made keeps its first
// max_bytes bytes (max_token_bytes), as the tokenizer keeps a long word.
// The texts a replacement makes are kept in the texts given.
#pragma once

#include <cstddef>
#include <vector>

#include "cobol/tokens.h"

namespace cobol {

enum class replace_mode { whole, leading, trailing };

struct replacement {
    replace_mode mode = replace_mode::whole;
    std::vector<token> from;  // never empty
    std::vector<token> by;
};

// Reads "operand BY operand ..." from t[begin, end); false when the
// operands are not complete (what was read is kept in out).
bool parse_replacements(const std::vector<token>& t, size_t begin, size_t end, std::vector<replacement>& out);

// Replaces in t[at...] by the first of rules that matches there; returns
// how many tokens of t it took (0: none matched) and adds its tokens to out.
size_t replace_at(const std::vector<token>& t, size_t at, const std::vector<replacement>& rules,
                  std::vector<token>& out, size_t max_bytes, text_store& texts);

// The text with every rule applied once, left to right.
std::vector<token> apply_replacements(const std::vector<token>& text, const std::vector<replacement>& rules,
                                      size_t max_bytes, text_store& texts);

// Words that stand side by side without a blank become one word.
void join_glued_words(std::vector<token>& t, size_t max_bytes, text_store& texts);

}  // namespace cobol
