/*
 * Tells whether a word, in either case, is a statement's verb, a reserved word or the name of a
 * data section. Three lists hold the reserved words, and both reserved-word functions draw on
 * them, so an entry added to a list reaches both. is_reserved_word folds its word to upper case
 * and looks it up in a table built from the lists on first need; the other functions compare the
 * word with the lists entry by entry.
 */
#include "cobol/statements.h"

#include <iterator>
#include <vector>

#include "cobol/words.h"

namespace cobol {

namespace {

// An entry here counts both as a verb and as reserved. Spell it in upper case: the table compares
// it exactly with the folded word.
constexpr std::string_view verbs[] = {
    "ACCEPT", "ADD", "ALLOCATE", "ALTER", "CALL", "CANCEL", "CLOSE", "COMMIT", "COMPUTE", "CONTINUE",
    "DELETE", "DISABLE", "DISPLAY", "DIVIDE", "ENABLE", "ENTRY", "EVALUATE", "EXEC", "EXHIBIT", "EXIT",
    "FREE", "GENERATE", "GO", "GOBACK", "IF", "INITIALIZE", "INITIATE", "INSPECT", "INVOKE", "MERGE",
    "MOVE", "MULTIPLY", "NEXT", "OPEN", "PERFORM", "PURGE", "RAISE", "READ", "READY", "RECEIVE",
    "RELEASE", "RESET", "RESUME", "RETURN", "REWRITE", "ROLLBACK", "SEARCH", "SEND", "SET", "SORT",
    "START", "STOP", "STRING", "SUBTRACT", "SUPPRESS", "TERMINATE", "TRACE", "TRANSFORM", "UNLOCK",
    "UNSTRING", "USE", "VALIDATE", "WRITE", "XML", "JSON",
};

constexpr std::string_view other_reserved[] = {
    "ELSE", "WHEN", "THEN", "NOT", "AT", "ON", "OTHER", "ALSO", "UNTIL", "VARYING", "TIMES", "THRU",
    "THROUGH", "DEPENDING", "TO", "FROM", "BY", "GIVING", "USING", "RETURNING", "INTO", "OF", "IN",
    "WITH", "TEST", "BEFORE", "AFTER", "AND", "OR", "IS", "EQUAL", "GREATER", "LESS", "THAN", "INVALID",
    "KEY", "SIZE", "ERROR", "EXCEPTION", "OVERFLOW", "END", "SECTION", "DIVISION", "DECLARATIVES",
    "PROCEDURE", "PROGRAM", "RUN", "SENTENCE", "EJECT", "SKIP1", "SKIP2", "SKIP3", "TITLE", "COPY",
    "REPLACE", "FOREVER", "ALL", "SPACE", "SPACES", "ZERO", "ZEROS", "ZEROES", "CORRESPONDING", "CORR",
    "ROUNDED", "REMAINDER", "VALUE", "TRUE", "FALSE", "UPON", "DELIMITED", "POINTER", "TALLYING",
    "REPLACING", "CONVERTING", "FOR", "INITIAL", "LEADING", "FIRST", "CHARACTERS",
};

// The scope terminators; other words that begin with END- (END-ROUTINE)
// are names a program may give.
constexpr std::string_view terminators[] = {
    "END-ACCEPT", "END-ADD", "END-CALL", "END-CHAIN", "END-COMPUTE", "END-DELETE", "END-DISPLAY",
    "END-DIVIDE", "END-EVALUATE", "END-EXEC", "END-IF", "END-INVOKE", "END-JSON", "END-MULTIPLY",
    "END-OF-PAGE", "END-PERFORM", "END-READ", "END-RECEIVE", "END-RETURN", "END-REWRITE", "END-SEARCH",
    "END-START", "END-STRING", "END-SUBTRACT", "END-UNSTRING", "END-WRITE", "END-XML",
};

bool listed(std::string_view word, const std::string_view* begin, const std::string_view* end) {
    for (const std::string_view* w = begin; w != end; ++w)
        if (same_word(word, *w)) return true;
    return false;
}

// Sizes both the table's rows and the folding buffer. The longest entry now is CORRESPONDING with
// 13 letters; raise this before listing a word over 16, since add indexes groups by length without
// a check.
constexpr size_t longest_reserved = 16;  // no listed word is longer

// The lists in one table, made once, the words grouped by length and
// first letter: a word is looked up by its folded spelling among the few
// of its group instead of compared with every entry.
class reserved_table {
public:
    reserved_table() {
        add(std::begin(verbs), std::end(verbs));
        add(std::begin(terminators), std::end(terminators));
        add(std::begin(other_reserved), std::end(other_reserved));
    }

    // Needs a word of 1 to longest_reserved bytes, already folded: it reads folded[0] and indexes
    // by the size. "SEND" goes to groups[4][18] and is compared with SEND, SORT, STOP and SIZE
    // alone.
    bool has(std::string_view folded) const {
        for (std::string_view w : groups[folded.size()][letter(folded[0])])
            if (w == folded) return true;
        return false;
    }

private:
    void add(const std::string_view* begin, const std::string_view* end) {
        for (const std::string_view* w = begin; w != end; ++w) groups[w->size()][letter((*w)[0])].push_back(*w);
    }

    // Column 26 takes a first character that is no capital letter. No entry begins so, hence a
    // word such as "01" meets an empty group.
    static size_t letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<size_t>(c - 'A') : 26; }

    // The views point into the constant lists, which live as long as the program, so no spelling
    // is copied.
    std::vector<std::string_view> groups[longest_reserved + 1][27];
};

}  // namespace

bool is_statement_verb(std::string_view word) { return listed(word, std::begin(verbs), std::end(verbs)); }

bool is_reserved_word(std::string_view word) {
    // Must come before the folding loop, which would otherwise write past the buffer.
    if (word.size() > longest_reserved) return false;
    char folded[longest_reserved];
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // A double-byte pair never spells a listed word; a folded copy of
        // its second byte could.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        folded[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // has() reads the first character, so an empty word has to be answered here.
    if (word.empty()) return false;
    static const reserved_table table;
    return table.has(std::string_view(folded, word.size()));
}

bool is_reserved_word_by_lists(std::string_view word) {
    return is_statement_verb(word) || listed(word, std::begin(terminators), std::end(terminators)) ||
           listed(word, std::begin(other_reserved), std::end(other_reserved));
}

// These names are kept apart from the reserved lists: is_reserved_word answers false for FILE or
// SCREEN.
bool is_data_section_name(std::string_view word) {
    constexpr std::string_view names[] = {"FILE", "WORKING-STORAGE", "LOCAL-STORAGE", "LINKAGE",
                                          "COMMUNICATION", "REPORT", "SCREEN"};
    return listed(word, std::begin(names), std::end(names));
}

}  // namespace cobol
