// The reading's speed paths held to their plain forms, on tables of
// buffers and on random ones.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cobol/copy_expansion.h"
#include "cobol/expanded_text.h"
#include "cobol/keywords.h"
#include "cobol/programs.h"
#include "cobol/reading.h"
#include "cobol/source_lines.h"
#include "cobol/statements.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tokens.h"
#include "cobol/word_scan.h"
#include "cobol/words.h"

namespace {

// Random words over an alphabet that mixes cases, digits, hyphens, a
// half-width katakana byte and CP932 pairs whose second byte is a letter.
std::vector<std::string> random_words(unsigned seed, size_t count) {
    const std::vector<std::string> pieces = {"A", "e", "N", "d", "-", "E", "n", "D", "1", "R", "r", "\xB1",
                                             "\x82\x61", "\x83\x41", "S", "T", "O", "P", "C", "Y"};
    std::mt19937 random(seed);
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) {
        std::string w;
        const size_t length = random() % 20;
        for (size_t k = 0; k < length; ++k) w += pieces[random() % pieces.size()];
        words.push_back(w);
    }
    return words;
}

// The listed words and the data sections' names (not reserved), as written
// in the lists: each is tried as written, in lower case and with one letter
// more or less.
const char* const listed_words[] = {
    "ACCEPT", "ADD", "AFTER", "ALL", "ALLOCATE", "ALSO", "ALTER", "AND", "AT", "BEFORE", "BY", "CALL",
    "CANCEL", "CHARACTERS", "CLOSE", "COMMIT", "COMMUNICATION", "COMPUTE", "CONTINUE", "CONVERTING", "COPY",
    "CORR", "CORRESPONDING", "DECLARATIVES", "DELETE", "DELIMITED", "DEPENDING", "DISABLE", "DISPLAY",
    "DIVIDE", "DIVISION", "EJECT", "ELSE", "ENABLE", "END", "ENTRY", "EQUAL", "ERROR", "EVALUATE",
    "EXCEPTION", "EXEC", "EXHIBIT", "EXIT", "FALSE", "FILE", "FIRST", "FOR", "FOREVER", "FREE", "FROM",
    "GENERATE", "GIVING", "GO", "GOBACK", "GREATER", "IF", "IN", "INITIAL", "INITIALIZE", "INITIATE",
    "INSPECT", "INTO", "INVALID", "INVOKE", "IS", "JSON", "KEY", "LEADING", "LESS", "LINKAGE",
    "LOCAL-STORAGE", "MERGE", "MOVE", "MULTIPLY", "NEXT", "NOT", "OF", "ON", "OPEN", "OR", "OTHER",
    "OVERFLOW", "PERFORM", "POINTER", "PROCEDURE", "PROGRAM", "PURGE", "RAISE", "READ", "READY", "RECEIVE",
    "RELEASE", "REMAINDER", "REPLACE", "REPLACING", "REPORT", "RESET", "RESUME", "RETURN", "RETURNING",
    "REWRITE", "ROLLBACK", "ROUNDED", "RUN", "SCREEN", "SEARCH", "SECTION", "SEND", "SENTENCE", "SET", "SIZE",
    "SKIP1", "SKIP2", "SKIP3", "SORT", "SPACE", "SPACES", "START", "STOP", "STRING", "SUBTRACT", "SUPPRESS",
    "TALLYING", "TERMINATE", "TEST", "THAN", "THEN", "THROUGH", "THRU", "TIMES", "TITLE", "TO", "TRACE",
    "TRANSFORM", "TRUE", "UNLOCK", "UNSTRING", "UNTIL", "UPON", "USE", "USING", "VALIDATE", "VALUE",
    "VARYING", "WHEN", "WITH", "WORKING-STORAGE", "WRITE", "XML", "ZERO", "ZEROES", "ZEROS",
};

std::string lower(std::string w) {
    for (char& c : w)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return w;
}

TEST(fast_paths, reserved_word_lookup_answers_as_the_lists_do) {
    std::vector<std::string> words = {
        "PERFORM", "perform", "Perform", "PERFORMS", "PERFOR", "END-PERFORM", "end-if", "END-", "END",
        "end", "CORRESPONDING", "corresponding", "CORRESPONDINGX", "SKIP1", "skip1", "THRU", "through",
        "GO", "go", "G", "", "-", "WORKING-STORAGE", "MAIN-PROC", "SECTION", "section", "X",
        "\x82\x61", "END-\x82\x61", "P\x82\x61", "COPY", "Copy", "REPLACE", "JSON", "json",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "PERFORM\xB1", "\xB1PERFORM",
    };
    for (const std::string w : listed_words) {
        for (const std::string& v : {w, lower(w), w + "S", w.substr(1), w.substr(0, w.size() - 1), "END-" + w})
            words.push_back(v);
        std::string mixed = lower(w);
        mixed[0] = w[0];
        words.push_back(mixed);
    }
    for (const std::string& w : random_words(7, 20000)) words.push_back(w);
    size_t reserved = 0;
    for (const std::string& w : words) {
        EXPECT_EQ(cobol::is_reserved_word(w), cobol::is_reserved_word_by_lists(w)) << w;
        reserved += cobol::is_reserved_word_by_lists(w) ? 1 : 0;
    }
    EXPECT_GT(reserved, 20u);  // the table is not all answers of one kind
}

// The program reader's keywords looked up by length and first letter must
// be what the list compared one by one gives, case-blind, and nothing for
// words of the same length and letter (CASE, RETURN, DISPLAY, ...).
TEST(fast_paths, keyword_lookup_answers_as_the_list_does) {
    std::vector<std::string> words = {
        "PERFORM", "perform", "Perform", "PERFORMS", "PERFOR", "GO", "go", "Go", "GOBACK", "G", "", "CALL",
        "call", "CASE", "MOVE", "MOVED", "OPEN", "ONLY", "READ", "REAd", "RUN", "WRITE", "WHERE", "ENTRY",
        "EXITS", "CANCEL", "CLOSE", "DELETE", "DELETED", "REWRITE", "RETURNS", "M\x82\x61VE", "\x82\x61",
        "IDENTIFICATION", "identification", "ID", "id", "IF", "ENVIRONMENT", "DATA", "data", "DATE", "PROGRAM-ID",
        "program-id", "PROGRAM-IDS", "PROGRAM", "Program", "PROGRAMS", "EXEC", "exec", "EXIT", "END", "END-EXEC",
        "DECLARATIVES", "SECTION", "SECTIONS", "DIVISION", "PROCEDURE", "PROCEDURES", "D\x82\x61TA"};
    for (const std::string w : listed_words)
        for (const std::string& v : {w, lower(w), w + "S", w.substr(1)}) words.push_back(v);
    for (const std::string& w : random_words(9, 20000)) words.push_back(w);
    size_t keywords = 0;
    for (const std::string& w : words) {
        EXPECT_EQ(cobol::keyword_of(w), cobol::keyword_by_list(w)) << w;
        keywords += cobol::keyword_by_list(w) != cobol::keyword::none ? 1 : 0;
    }
    EXPECT_GT(keywords, 60u);
}

// same_as_upper (and is_word through it) compares with an upper-case word
// byte by byte, folding a-z only; same_word, which passes CP932 pairs
// whole, must give the same answer.
TEST(fast_paths, word_test_answers_as_same_word_does) {
    std::vector<std::string> spellings = {"Copy", "cOPY", "COPY ", "C\x82\x61PY", "\x82\x61", "COP\x82", "I-o",
                                          "i-O", "I_O", "Program-Id", "PROGRAM-iD", "{OPY", "CoPy", ""};
    for (const std::string w : listed_words)
        for (const std::string& v : {w, lower(w), w.substr(1), w + "\x82"}) spellings.push_back(v);
    for (const std::string& w : random_words(13, 2000)) spellings.push_back(w);
    size_t same = 0;
    for (const std::string& spelling : spellings) {
        cobol::token t;
        t.text = spelling;
        for (const std::string upper : listed_words) {
            t.kind = cobol::token_kind::word;
            const bool expected = cobol::same_word(spelling, upper);
            EXPECT_EQ(cobol::is_word(t, upper), expected) << spelling << " " << upper;
            EXPECT_EQ(cobol::same_as_upper(spelling, upper), expected) << spelling << " " << upper;
            same += expected ? 1 : 0;
            t.kind = cobol::token_kind::literal;
            EXPECT_FALSE(cobol::is_word(t, upper)) << spelling;
        }
        for (const char* upper : {"COPY", "I-O", "PROGRAM-ID"}) {
            t.kind = cobol::token_kind::word;
            EXPECT_EQ(cobol::is_word(t, upper), cobol::same_word(spelling, upper)) << spelling << " " << upper;
        }
    }
    EXPECT_GE(same, 2 * std::size(listed_words));  // each listed word as written and in lower case
}

// Lines without a tab skip the tab expansion: it must leave them as they
// are, whatever the bytes (a lead byte last, pairs, control bytes).
TEST(fast_paths, tab_expansion_leaves_a_line_without_tabs_as_it_is) {
    std::vector<std::string> lines = {"", "A", "\x82", "AB\x82", "\x82\x09", "       MOVE A TO B.", std::string(90, 'X')};
    std::mt19937 random(11);
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        const size_t length = random() % 100;
        for (size_t k = 0; k < length; ++k) line += static_cast<char>(random() % 256);
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        if (line.find('\t') != std::string::npos) continue;
        EXPECT_EQ(cobol::expand_tabs(line), line);
        EXPECT_EQ(cobol::cut_at_margin(cobol::expand_tabs(line), true), cobol::cut_at_margin(line, true));
    }
}

// A line that fits the default margin keeps its bytes without the walk:
// both counts must keep what the walk keeps, on lines around column 72
// (pairs, a lead byte last, half-width katakana, control bytes).
TEST(fast_paths, margin_shortcut_keeps_what_the_walk_keeps) {
    const std::vector<std::string> pieces = {"A", " ", "\x82\xA0", "\x82", "\xB1", "\x09", "\xE0\x40", "\x00"};
    std::mt19937 random(23);
    size_t short_lines = 0, cut = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const size_t length = random() % 80;
        while (line.size() < length) line += pieces[random() % pieces.size()];
        for (bool ibm : {false, true}) {
            const size_t walked = cobol::margin_length_by_walk(line, ibm);
            ASSERT_EQ(cobol::margin_length(line, ibm), walked) << line << (ibm ? " ibm" : "");
            short_lines += line.size() <= cobol::right_margin ? 1 : 0;
            cut += walked < line.size() ? 1 : 0;
        }
    }
    EXPECT_GT(short_lines, 10000u);
    EXPECT_GT(cut, 1000u);
}

// The word scan passes the bytes no rule looks at by a table: it must end
// every word where the byte-by-byte scan ends it, from every start, on
// lines of separators, pairs, lead bytes last and random bytes.
TEST(fast_paths, word_scan_ends_where_the_byte_scan_ends) {
    const std::vector<std::string> pieces = {"A", "-", "1", " ", ".", ". ", ",", ";", "=", "==", "*", "*>", "\"",
                                             "'", "(", ")", "\x82\xA0", "\x82", "\x81\x2A", "\xB1", "\x00"};
    std::mt19937 random(29);
    size_t ended_early = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const size_t count = random() % 16;
        for (size_t k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
        if (i % 4 == 0) line += static_cast<char>(random() % 256);
        for (size_t start = 0; start <= line.size(); ++start) {
            const size_t end = cobol::word_end_by_bytes(line, start);
            ASSERT_EQ(cobol::word_end(line, start), end) << line << " from " << start;
            ended_early += end < line.size() ? 1 : 0;
        }
    }
    EXPECT_GT(ended_early, 50000u);
}

// Every field of the tokens, one line each.
std::string shown(const std::vector<cobol::token>& tokens) {
    std::string out;
    for (const cobol::token& t : tokens)
        out += std::to_string(static_cast<int>(t.kind)) + " [" + std::string(t.text) + "] [" + std::string(t.value) + "] " +
               std::to_string(t.where.file) + ":" + std::to_string(t.where.line) + ":" + std::to_string(t.column) +
               (t.glued ? " glued" : "") + " #" + std::to_string(t.mark) + "\n";
    return out;
}

// Random token texts: words (REPLACE among them, glued or not), literals,
// periods, pseudo-text delimiters and marks.
std::vector<cobol::token> random_tokens(std::mt19937& random) {
    const char* const words[] = {"A", "b", "REPLACE", "replace", "BY", "OFF", "ALSO", "LAST", "X-1", "MOVE"};
    std::vector<cobol::token> out;
    const size_t count = random() % 40;
    for (size_t i = 0; i < count; ++i) {
        cobol::token t;
        switch (random() % 8) {
        case 0: t.kind = cobol::token_kind::period; t.text = "."; break;
        case 1: t.kind = cobol::token_kind::pseudo_delimiter; t.text = "=="; break;
        case 2: t.kind = cobol::token_kind::literal; t.text = "'V'"; t.value = "V"; break;
        case 3: t.kind = cobol::token_kind::copy_mark; t.text = "COPY"; t.mark = static_cast<int>(i); break;
        default: t.text = words[random() % (sizeof words / sizeof words[0])]; break;
        }
        t.where = cobol::location{static_cast<int>(random() % 3), static_cast<int>(i + 1)};
        t.column = static_cast<unsigned char>(random() % 72 + 1);
        t.glued = random() % 3 == 0;
        out.push_back(t);
    }
    return out;
}

// A text without REPLACE is only joined in place; with one it goes through
// the general loop. Both must give what the general loop gives.
TEST(fast_paths, replace_shortcut_gives_what_the_general_loop_gives) {
    std::mt19937 random(5);
    size_t with_replace = 0, joined = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<cobol::token> text = random_tokens(random);
        cobol::diagnostic_list fast_notes(100), full_notes(100);
        cobol::text_store fast_texts, full_texts;
        const auto fast = cobol::apply_replace_statements(text, {}, fast_notes, fast_texts);
        const auto full = cobol::apply_replace_statements_in_full(text, {}, full_notes, full_texts);
        ASSERT_EQ(shown(fast), shown(full)) << shown(text);
        ASSERT_EQ(fast_notes.entries.size(), full_notes.entries.size());
        for (const auto& t : text) with_replace += cobol::is_word(t, "REPLACE") ? 1 : 0;
        joined += text.size() - full.size();
    }
    EXPECT_GT(with_replace, 100u);
    EXPECT_GT(joined, 100u);
}

// A text without REPLACE is joined and rid of its marks in one walk: it
// must give the tokens and places of the two steps one after the other.
TEST(fast_paths, one_walk_joins_and_takes_marks_as_the_two_steps_do) {
    std::mt19937 random(31);
    size_t places = 0, blocked = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<cobol::token> text = random_tokens(random);
        cobol::diagnostic_list fast_notes(100), steps_notes(100);
        cobol::text_store fast_texts, steps_texts;
        cobol::reading_limits limits;
        if (i % 3 == 0) limits.max_token_bytes = 2;
        std::vector<cobol::copy_place> fast_places, steps_places;
        const auto fast = cobol::replaced_text_without_marks(text, limits, fast_notes, fast_texts, fast_places);
        const auto steps = cobol::take_copy_marks(
            cobol::apply_replace_statements(text, limits, steps_notes, steps_texts), steps_places);
        ASSERT_EQ(shown(fast), shown(steps)) << shown(text);
        ASSERT_EQ(fast_places.size(), steps_places.size()) << shown(text);
        for (size_t k = 0; k < fast_places.size(); ++k) {
            ASSERT_EQ(fast_places[k].position, steps_places[k].position) << shown(text);
            ASSERT_EQ(fast_places[k].copy, steps_places[k].copy) << shown(text);
        }
        ASSERT_EQ(fast_notes.entries.size(), steps_notes.entries.size());
        places += steps_places.size();
        // A glued word just after a mark that follows a word: the mark keeps them apart.
        for (size_t k = 2; k < text.size(); ++k)
            blocked += text[k].glued && text[k].kind == cobol::token_kind::word &&
                               text[k - 1].kind == cobol::token_kind::copy_mark &&
                               text[k - 2].kind == cobol::token_kind::word
                           ? 1
                           : 0;
    }
    EXPECT_GT(places, 1000u);
    EXPECT_GT(blocked, 100u);
}

// Random fixed-format lines: words, literals (doubled quotes, prefixes,
// CP932 pairs), separators, comments, and continuation lines that go on
// with a word or a literal, some running up to column 72 and past it.
std::string random_source(std::mt19937& random) {
    const std::vector<std::string> pieces = {
        "MOVE", "a-b", "X\"4142\"", "'IT''S'", "\"A\"\"B\"", "\"\x82\xA0\x82\xA2\"", "N'\x83\x41'", ".", ",",
        ";", "(", ")", "==", "*> note", "\"OPEN", "'", "\"", "\x82\x61\x82\x62", "1.5", "COPY", "AUTHOR.",
        "WORD" + std::string(random() % 8, 'W'), "\"" + std::string(random() % 70, 'L')};
    std::string out;
    const size_t count = random() % 12 + 1;
    for (size_t l = 0; l < count; ++l) {
        std::string line = l > 0 && random() % 3 == 0 ? "      -" : "       ";
        line += std::string(random() % 6, ' ');
        const size_t words = random() % 8;
        for (size_t w = 0; w < words; ++w) {
            line += pieces[random() % pieces.size()];
            if (random() % 3 != 0) line += ' ';
        }
        if (random() % 4 == 0 && line.size() < 72) line += "\"" + std::string(72 - line.size(), 'M');
        out += line + (random() % 5 == 0 ? std::string(random() % 10, 'Z') : "") + "\n";
    }
    return out;
}

// Tokens view their line where a text stands in it whole; every other
// text is kept in the store. The plain form keeps every text: both must
// give the same tokens and diagnostics, whatever the byte bound.
TEST(fast_paths, tokens_viewing_their_lines_are_the_tokens_kept_as_copies) {
    std::mt19937 random(17);
    size_t viewed = 0, kept_by_views = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string source = random_source(random);
        cobol::reading_limits limits;
        if (i % 2 == 0) limits.max_token_bytes = random() % 12 + 1;
        cobol::diagnostic_list notes(100), kept_notes(100);
        const auto lines = cobol::read_source_lines(source, {}, limits, 0, notes);
        cobol::text_store texts, kept_texts;
        const auto tokens = cobol::tokenize(lines, 0, limits, notes, texts);
        const auto kept = cobol::tokenize_kept(lines, 0, limits, kept_notes, kept_texts);
        ASSERT_EQ(shown(tokens), shown(kept)) << source;
        ASSERT_EQ(notes.entries.size(), kept_notes.entries.size()) << source;
        for (size_t k = 0; k < notes.entries.size(); ++k) ASSERT_EQ(notes.entries[k].text, kept_notes.entries[k].text);
        const auto in_lines = [&](std::string_view t) {
            const std::less_equal<const char*> before;
            const auto& b = lines.text_bytes;
            return !t.empty() && before(b.data(), t.data()) && before(t.data() + t.size(), b.data() + b.size());
        };
        for (const auto& t : kept) ASSERT_FALSE(in_lines(t.text) || in_lines(t.value)) << source;
        for (const auto& t : tokens) viewed += in_lines(t.text) ? 1 : 0;
        kept_by_views += texts.size();
    }
    EXPECT_GT(viewed, 10000u);       // most texts are views
    EXPECT_GT(kept_by_views, 1000u);  // and continuations, bounds and doubled quotes were met
}

// The expansion of a source, its COPY facts and diagnostics, one a line.
std::string shown_expansion(const std::vector<cobol::token>& text, const std::vector<cobol::copy_fact>& copies,
                            const cobol::diagnostic_list& notes) {
    std::string out = shown(text);
    for (const auto& c : copies)
        out += "copy " + c.member + " depth " + std::to_string(c.depth) + " line " + std::to_string(c.where.line) +
               " file " + std::to_string(c.member_file) + " outcome " + std::to_string(static_cast<int>(c.outcome)) +
               "\n";
    for (const auto& d : notes.entries)
        out += std::string(cobol::problem_name(d.kind)) + " " + std::to_string(d.where.file) + ":" +
               std::to_string(d.where.line) + " " + d.text + "\n";
    return out;
}

// A member without REPLACING is expanded straight into the text; the plain
// form expands each member into a text of its own and copies that in. Both
// must give the same tokens, COPY facts and diagnostics, with members
// nested, replaced, missing, in a cycle, too deep, included by EXEC SQL,
// COPY in pseudo-text and in an EXEC block, and with the token bound met
// at every place, inside members too. The plain form also puts every
// token on its own, where the expansion puts the tokens between those it
// acts on in one insert.
TEST(fast_paths, members_expanded_in_place_read_as_copied_in) {
    using cobol_test::lines;
    const std::map<std::string, std::string> members = {
        {"M1", lines({"       01  A-1 PIC X.", "           COPY M2.", "       01  A-2 PIC X VALUE 'OPEN"})},
        {"M2", lines({"       01  B-1 PIC X.", "           COPY M3 REPLACING ==C-1== BY ==D-1==.",
                      "       01  B-2 PIC X."})},
        {"M3", lines({"       01  C-1 PIC X.", "           COPY NONE.", "       01  C-2 PIC X."})},
        {"LOOP", lines({"       01  L-1 PIC X.", "           COPY LOOP.", "       01  L-2 PIC X."})},
        {"DEEP", lines({"       01  E-1 PIC X.", "           COPY DEEP2."})},
        {"DEEP2", lines({"           COPY DEEP3.", "       01  E-2 PIC X."})},
        {"DEEP3", lines({"           COPY M1.", "       01  E-3 PIC X."})},
        {"INC", lines({"           EXEC SQL INCLUDE M3 END-EXEC.", "       01  I-1 PIC X."})},
        {"EMPTY", lines({"      * NOTHING BUT A COMMENT"})},
    };
    const std::string sources[] = {
        lines({"       01  S-1 PIC X.", "           COPY M1.", "           COPY M1.", "       01  S-2 PIC X."}),
        lines({"           COPY M2 REPLACING ==B-1== BY ==R-1==.", "           COPY LOOP.", "           COPY DEEP."}),
        lines({"           COPY EMPTY. COPY INC.", "           EXEC SQL INCLUDE INC END-EXEC.",
               "           COPY NONE. COPY M3 COPY M1."}),
        lines({"           REPLACE ==COPY M1== BY ==X-1==.", "           EXEC CICS LINK COPY M1 END-EXEC.",
               "           MOVE A TO B.", "           COPY M1.", "           MOVE == TO C."}),
    };
    size_t bounded = 0;
    for (const std::string& source : sources) {
        for (size_t bound = 1; bound <= 70; ++bound) {
            cobol::reading_limits limits;
            limits.max_copy_depth = 3;
            if (bound < 70) limits.max_expanded_tokens = bound;
            cobol_test::table_lookup lookup(members);
            cobol::reading_run run(lookup, {}, limits);
            cobol::diagnostic_list notes(100), step_notes(100);
            cobol::text_store texts;
            const int file = run.file_index("SRC.CBL");
            const auto lines = cobol::read_source_lines(source, {}, limits, file, notes);
            const auto tokens = cobol::tokenize(lines, file, limits, notes, texts);
            step_notes.entries = notes.entries;
            std::vector<cobol::copy_fact> copies, step_copies;
            const auto in_place = cobol::expand_copies(run, tokens, file, copies, notes, texts);
            const auto in_steps = cobol::expand_copies_in_steps(run, tokens, file, step_copies, step_notes, texts);
            ASSERT_EQ(shown_expansion(in_place, copies, notes), shown_expansion(in_steps, step_copies, step_notes))
                << source << "bound " << bound;
            for (const auto& d : notes.entries) bounded += d.text == "max_expanded_tokens" ? 1 : 0;
        }
    }
    EXPECT_GT(bounded, 100u);  // the bound was met
}

// Random lines of a DATA or PROCEDURE DIVISION: headers in area A and B,
// sentences, SECTION, FD, levels, the fact verbs and the words of the
// structure, some lines in free format.
std::string random_division_lines(std::mt19937& random) {
    const char* const pieces[] = {"P-1", "P-2", "SECTION", ".", ".", "PERFORM", "P-1", "THRU", "GO", "TO",
                                  "CALL", "'SUB'", "MOVE", "'X'", "W-1", "01", "05", "FD", "F-1", "FILE",
                                  "WORKING-STORAGE", "LINKAGE", "DECLARATIVES", "END", "EXEC", "SQL", "END-EXEC",
                                  "PROGRAM", "P", "DIVISION", "PROCEDURE", "(", ")", "VALUE", "PIC", "X(4)", "EXIT",
                                  "DISPLAY", "IF", "ENTRY", "OPEN", "INPUT", "READ", "\x82\x61"};
    std::string out;
    const size_t count = random() % 14 + 1;
    for (size_t l = 0; l < count; ++l) {
        const bool free_line = random() % 9 == 0;
        if (free_line) out += "      >>SOURCE FORMAT FREE\n";
        std::string line = free_line ? "" : (random() % 2 == 0 ? "       " : "           ");
        if (random() % 3 == 0) line += "H-" + std::to_string(random() % 4) + (random() % 2 == 0 ? ". " : " SECTION. ");
        const size_t words = random() % 7 + 1;
        for (size_t w = 0; w < words; ++w) line += std::string(pieces[random() % std::size(pieces)]) + " ";
        out += line + "\n";
        if (free_line) out += ">>SOURCE FORMAT FIXED\n";
    }
    return out;
}

// The facts as the fixtures show them, and each program's GO TOs, ENTRYs
// and file statements.
std::string shown_with_jumps(const cobol::source_facts& f, const cobol::reading_run& run) {
    std::string out = cobol_test::shown(f, run);
    for (const auto& p : f.programs) {
        for (const auto& g : p.go_tos) {
            out += "go to from " + g.from + " line " + std::to_string(g.where.line);
            for (const auto& target : g.targets) out += " " + target;
            out += "\n";
        }
        for (const auto& e : p.entries) out += "entry " + e.name + " line " + std::to_string(e.where.line) + "\n";
        for (const auto& x : p.file_ios) out += "file io from " + x.from + " line " + std::to_string(x.where.line) + "\n";
    }
    return out;
}

// The reader passes the tokens whose step only notes them as the last in a
// tight loop, up to the next COPY's place: it must read what the steps read
// token by token, wherever headers, sentences, sections and places fall.
TEST(fast_paths, passing_noted_tokens_reads_what_the_steps_read) {
    using cobol_test::lines;
    std::vector<std::string> sources = {
        cobol_test::program_with({"       01  W-1 PIC X VALUE 'A'.", "       01  W-2.", "           05 W-3 PIC X."},
                                 {"       MAIN SECTION.", "       P-1.", "           PERFORM P-2 MOVE 'B' TO W-1.",
                                  "           P-2. GO TO P-1.", "       P-2.", "           CALL 'SUB'.", "           EXIT."}),
        lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. OUTER.", "       ENVIRONMENT DIVISION.",
               "       DATA DIVISION.", "       FILE SECTION.", "       FD  F-1.", "       01  R-1 PIC X.",
               "       LINKAGE SECTION.", "       01  L-1 PIC X.", "       PROCEDURE DIVISION USING L-1.",
               "       DECLARATIVES.", "       D-1 SECTION.", "           USE AFTER ERROR ON F-1.",
               "       END DECLARATIVES.", "       M-1.", "           OPEN INPUT F-1 READ F-1.",
               "           EXEC SQL SELECT A INTO :B FROM T END-EXEC.", "           ENTRY 'E1'.",
               "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. INNER.", "       PROCEDURE DIVISION.",
               "       I-1. DISPLAY 'I'.", "       END PROGRAM INNER.", "       END PROGRAM OUTER."}),
        lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. FREE1.", "       PROCEDURE DIVISION.",
               "      >>SOURCE FORMAT FREE", "F-1. PERFORM F-2.", "  F-2. EXIT.", ">>SOURCE FORMAT FIXED",
               "       F-3.", "           PERFORM F-1 THRU F-2 5 TIMES."}),
    };
    std::mt19937 random(23);
    for (int i = 0; i < 1500; ++i)
        sources.push_back(lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. R.", "       DATA DIVISION.",
                                 "       WORKING-STORAGE SECTION."}) +
                          random_division_lines(random) + "       PROCEDURE DIVISION.\n" + random_division_lines(random));
    size_t procedures = 0;
    for (size_t n = 0; n < sources.size(); ++n) {
        cobol_test::table_lookup members({});
        cobol::reading_run run(members, {}, {});
        cobol::diagnostic_list notes(100);
        const std::vector<cobol::token> text = cobol::expanded_tokens(run, "S.CBL", sources[n], notes);
        // COPY places at no token, at every few tokens, and at random ones.
        for (size_t every : {size_t{0}, size_t{1}, size_t{4}, size_t{7} + n % 5}) {
            std::vector<cobol::copy_place> places;
            for (size_t k = 0; every > 0 && k <= text.size(); k += every + random() % 3)
                places.push_back(cobol::copy_place{k, static_cast<int>(places.size())});
            cobol::source_facts passed, stepped;
            cobol::diagnostic_list passed_notes(100), stepped_notes(100);
            // A small fact bound: a COPY past it is reported where it was taken.
            cobol::reading_limits limits;
            if (n % 2 == 1) limits.max_facts = 2;
            passed.programs = cobol::read_programs(text, places, limits, passed_notes);
            stepped.programs = cobol::read_programs_in_steps(text, places, limits, stepped_notes);
            passed.diagnostics = passed_notes.entries;
            stepped.diagnostics = stepped_notes.entries;
            ASSERT_EQ(shown_with_jumps(passed, run), shown_with_jumps(stepped, run)) << sources[n];
            for (const auto& p : stepped.programs) procedures += p.procedures.size();
        }
    }
    EXPECT_GT(procedures, 3000u);  // headers were met among the random lines
}

// A run reuses one source's buffers for the next: what a source reads must
// not depend on what was read before it (a long source before a short one
// leaves lines, comments and tokens behind in the buffers).
TEST(fast_paths, reused_buffers_read_each_source_as_a_fresh_run_does) {
    using cobol_test::lines;
    const std::string long_source = lines({
        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. LONG1.", "       DATA DIVISION.",
        "       WORKING-STORAGE SECTION.", "      * A COMMENT OF THE LONG SOURCE", "       01  W-A PIC X(10) VALUE \"AB",
        "      -    \"CD\".", "\t\tCOPY MEM1.", "      >>SOURCE FORMAT FIXED", "       PROCEDURE DIVISION.",
        "      * MAIN OF THE LONG SOURCE", "       MAIN-PARA.", "           PERFORM SUB-PARA THRU SUB-EXIT.",
        "           CALL 'SUBPROG'.", "      * SUB OF THE LONG SOURCE", "       SUB-PARA.", "           EXIT.",
        "       SUB-EXIT.", "           EXIT.", "      * TRAILING COMMENT", "      * ANOTHER"});
    const std::string short_source = lines({
        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. SHORT1.", "       PROCEDURE DIVISION.",
        "       LAST-PARA."});
    const std::string copying_source = lines({
        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. COPIER.", "       DATA DIVISION.",
        "       WORKING-STORAGE SECTION.", "           COPY MEM1.", "       PROCEDURE DIVISION.", "       P-1.",
        "           PERFORM P-1."});
    const std::map<std::string, std::string> members = {
        {"MEM1", lines({"      * MEMBER ONE", "       01  M-1 PIC X.", "       01  M-2 PIC X."})}};
    const std::pair<std::string, std::string> sources[] = {
        {"LONG.CBL", long_source}, {"SHORT.CBL", short_source}, {"COPIER.CBL", copying_source}};
    for (const auto& first : sources) {
        for (const auto& second : sources) {
            if (first.first == second.first) continue;
            cobol_test::table_lookup shared_members(members), fresh_members(members);
            cobol::reading_run shared(shared_members, {}, {}), fresh(fresh_members, {}, {});
            cobol::read_source(shared, first.first, first.second);
            const auto after = cobol::read_source(shared, second.first, second.second);
            const auto alone = cobol::read_source(fresh, second.first, second.second);
            EXPECT_EQ(cobol_test::shown(after, shared), cobol_test::shown(alone, fresh)) << first.first << " then " << second.first;
        }
    }
}

}  // namespace
