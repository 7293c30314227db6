#include "cobol/statements.h"

#include <iterator>

#include "cobol/words.h"

namespace cobol {

namespace {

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

bool listed(std::string_view word, const std::string_view* begin, const std::string_view* end) {
    for (const std::string_view* w = begin; w != end; ++w)
        if (same_word(word, *w)) return true;
    return false;
}

}  // namespace

bool is_statement_verb(std::string_view word) { return listed(word, std::begin(verbs), std::end(verbs)); }

// The END- words that are reserved: scope terminators and END-OF-PAGE.
// Any other name beginning with END- (END-ROUTINE, END-RTN-EXIT) is the
// shop's own, a paragraph or section name like any other.
constexpr std::string_view end_words[] = {
    "END-ACCEPT",  "END-ADD",     "END-CALL",     "END-CHAIN",    "END-COMPUTE", "END-DELETE",
    "END-DISPLAY", "END-DIVIDE",  "END-EVALUATE", "END-EXEC",     "END-IF",      "END-INVOKE",
    "END-JSON",    "END-MULTIPLY", "END-OF-PAGE", "END-PERFORM",  "END-READ",    "END-RECEIVE",
    "END-RETURN",  "END-REWRITE", "END-SEARCH",   "END-START",    "END-STRING",  "END-SUBTRACT",
    "END-UNSTRING", "END-WRITE",  "END-XML",
};

bool is_reserved_word(std::string_view word) {
    if (listed(word, std::begin(end_words), std::end(end_words))) return true;
    return is_statement_verb(word) || listed(word, std::begin(other_reserved), std::end(other_reserved));
}

bool is_data_section_name(std::string_view word) {
    constexpr std::string_view names[] = {"FILE", "WORKING-STORAGE", "LOCAL-STORAGE", "LINKAGE",
                                          "COMMUNICATION", "REPORT", "SCREEN"};
    return listed(word, std::begin(names), std::end(names));
}

}  // namespace cobol
