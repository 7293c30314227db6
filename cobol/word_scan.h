// Where a word (or number, or operator) of a code line ends: at a blank, a
// quote, a parenthesis, a separating period, comma or semicolon, the "=="
// that closes pseudo-text, or "*>". A CP932 pair is passed whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace cobol {

// The index after the word that begins at s[start].
size_t word_end(std::string_view s, size_t start);

// The same, every byte tested in turn: the plain form the test holds the
// table-driven scan above to.
size_t word_end_by_bytes(std::string_view s, size_t start);

}  // namespace cobol
