// COBOL words are case-blind: two spellings name the same word when they
// agree once single-byte ASCII letters are folded to upper case. A CP932
// pair is compared exactly (its second byte may look like a letter).
#pragma once

#include <string>
#include <string_view>

namespace cobol {

// The spelling with a-z made A-Z, double-byte pairs kept as they are.
std::string fold_word(std::string_view spelling);

// True when both spellings are the same word.
bool same_word(std::string_view a, std::string_view b);

// True when the spelling is the word upper, which is written in upper-case
// ASCII. Only a-z fold: a CP932 byte never equals an ASCII one, so this is
// same_word's answer (the test holds it to it), inline for the many tests
// of a token against a keyword.
inline bool same_as_upper(std::string_view spelling, std::string_view upper) {
    if (spelling.size() != upper.size()) return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        const char c = spelling[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
    }
    return true;
}

}  // namespace cobol
