// The words the program reader tells a program's structure and its fact
// statements by. Each word of a text is given its code once, so that the
// reader's many tests per token compare a byte, not a spelling.
#pragma once

#include <string_view>
#include <vector>

#include "cobol/tokens.h"

namespace cobol {

enum class keyword : unsigned char {
    none,
    // structure
    identification, id, environment, data, procedure, division, section, program_id, end, program,
    declaratives, exec,
    // the statements facts are taken from
    perform, go, call, cancel, entry, move, open, read, write, rewrite, delete_word,
};

// The keyword the word spells (case-blind), looked up by its length and
// first letter.
keyword keyword_of(std::string_view word);

// The same answer by comparing the word with each keyword in turn: the
// plain form the test holds the lookup above to.
keyword keyword_by_list(std::string_view word);

// The code of each token of text: a word's keyword, none for any other.
std::vector<keyword> keywords_of(const std::vector<token>& text);

}  // namespace cobol
