/*
 * Gives a word its keyword code in two independent ways. The fast way switches on the word's
 * length, then on its first letter, so that at most two spellings are compared in full; the slow
 * way walks a table of spellings. Both hold the same words, so a new keyword has to go into the
 * table and into the switch alike, or the two answers part. A whole token list is coded the fast
 * way, giving a vector that runs index for index with the tokens.
 */
#include "cobol/keywords.h"

#include "cobol/words.h"

namespace cobol {

namespace {

struct keyword_word {
    std::string_view word;
    keyword code;
};

// Read by keyword_by_list alone. No spelling stands twice, so the order of the entries does not
// affect the answer.
constexpr keyword_word keywords[] = {
    {"IDENTIFICATION", keyword::identification}, {"ID", keyword::id},
    {"ENVIRONMENT", keyword::environment},       {"DATA", keyword::data},
    {"PROCEDURE", keyword::procedure},           {"DIVISION", keyword::division},
    {"SECTION", keyword::section},               {"PROGRAM-ID", keyword::program_id},
    {"END", keyword::end},                       {"PROGRAM", keyword::program},
    {"DECLARATIVES", keyword::declaratives},     {"EXEC", keyword::exec},
    {"PERFORM", keyword::perform},               {"GO", keyword::go},
    {"CALL", keyword::call},                     {"CANCEL", keyword::cancel},
    {"ENTRY", keyword::entry},                   {"MOVE", keyword::move},
    {"OPEN", keyword::open},                     {"READ", keyword::read},
    {"WRITE", keyword::write},                   {"REWRITE", keyword::rewrite},
    {"DELETE", keyword::delete_word},
};

// Length and first letter only pick the candidate; this comparison settles it. DATE, for one, is
// compared with DATA and comes out as none.
keyword if_same(std::string_view word, std::string_view upper, keyword code) {
    return same_as_upper(word, upper) ? code : keyword::none;
}

keyword of_length_4(std::string_view word, char first) {
    switch (first) {
    case 'D': return if_same(word, "DATA", keyword::data);
    case 'E': return if_same(word, "EXEC", keyword::exec);
    case 'C': return if_same(word, "CALL", keyword::call);
    case 'M': return if_same(word, "MOVE", keyword::move);
    case 'O': return if_same(word, "OPEN", keyword::open);
    case 'R': return if_same(word, "READ", keyword::read);
    default: return keyword::none;
    }
}

keyword of_length_7(std::string_view word, char first) {
    switch (first) {
    case 'S': return if_same(word, "SECTION", keyword::section);
    case 'R': return if_same(word, "REWRITE", keyword::rewrite);
    // PROGRAM and PERFORM share length and first letter, so the switch cannot part them: "perform"
    // fails the first comparison and is found by the second.
    case 'P': {
        const keyword k = if_same(word, "PROGRAM", keyword::program);
        return k != keyword::none ? k : if_same(word, "PERFORM", keyword::perform);
    }
    default: return keyword::none;
    }
}

}  // namespace

keyword keyword_of(std::string_view word) {
    if (word.empty()) return keyword::none;
    // Only the letter that picks the case is raised; the word is passed on as written. word[0]
    // needs a character, hence the test for an empty word before it.
    const char first = word[0] >= 'a' && word[0] <= 'z' ? static_cast<char>(word[0] - 'a' + 'A') : word[0];
    switch (word.size()) {
    case 2:
        if (first == 'I') return if_same(word, "ID", keyword::id);
        return first == 'G' ? if_same(word, "GO", keyword::go) : keyword::none;
    // A length with a single keyword goes straight to the full comparison.
    case 3: return if_same(word, "END", keyword::end);
    case 4: return of_length_4(word, first);
    case 5:
        if (first == 'E') return if_same(word, "ENTRY", keyword::entry);
        return first == 'W' ? if_same(word, "WRITE", keyword::write) : keyword::none;
    case 6:
        if (first == 'C') return if_same(word, "CANCEL", keyword::cancel);
        return first == 'D' ? if_same(word, "DELETE", keyword::delete_word) : keyword::none;
    case 7: return of_length_7(word, first);
    case 8: return if_same(word, "DIVISION", keyword::division);
    case 9: return if_same(word, "PROCEDURE", keyword::procedure);
    case 10: return if_same(word, "PROGRAM-ID", keyword::program_id);
    case 11: return if_same(word, "ENVIRONMENT", keyword::environment);
    case 12: return if_same(word, "DECLARATIVES", keyword::declaratives);
    case 14: return if_same(word, "IDENTIFICATION", keyword::identification);
    default: return keyword::none;
    }
}

keyword keyword_by_list(std::string_view word) {
    for (const keyword_word& k : keywords)
        if (same_word(word, k.word)) return k.code;
    return keyword::none;
}

std::vector<keyword> keywords_of(const std::vector<token>& text) {
    std::vector<keyword> codes(text.size(), keyword::none);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i].kind == token_kind::word) codes[i] = keyword_of(text[i].text);
    return codes;
}

}  // namespace cobol
