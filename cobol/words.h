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

}  // namespace cobol
