/*
 * Runs small COBOL sources through read_source_lines and then tokenize, and compares the tokens
 * and diagnostics with expected values. Cases at the default settings go through tokens_of, and
 * shown flattens their tokens into one string with line numbers. Cases that set limits or the
 * format call the two steps themselves, with one diagnostic list for both. Token text and value
 * are views, so each case keeps its lines and text_store alive while it looks at the tokens.
 */
#include "cobol/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cobol/tests/fixtures.h"

namespace {

using cobol::token_kind;

struct read_tokens {
    cobol::file_lines lines;  // the tokens view these and texts
    cobol::text_store texts;
    std::vector<cobol::token> tokens;
    std::vector<cobol::diagnostic> diagnostics;
};

// Both steps report into one list, so a row that expects no diagnostics also rules out problems
// from reading the lines.
read_tokens tokens_of(const std::string& text) {
    cobol::diagnostic_list diagnostics(20);
    read_tokens out;
    out.lines = cobol::read_source_lines(text, {}, {}, 0, diagnostics);
    // Kept texts go straight into out.texts: a local store would end with this call while the
    // tokens still view it.
    out.tokens = cobol::tokenize(out.lines, 0, {}, diagnostics, out.texts);
    out.diagnostics = diagnostics.entries;
    return out;
}

// The tokens as one string: words as written, literals as "L<value>",
// periods ".", each with its line as "@n".
std::string shown(const std::vector<cobol::token>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty()) out += ' ';
        // A literal shows its value, not its text, so prefix and quotes are gone and doubled
        // quotes are single: X"0D" comes out as L<0D>.
        out += t.kind == token_kind::literal ? "L<" + std::string(t.value) + ">" : std::string(t.text);
        out += "@" + std::to_string(t.where.line);
    }
    return out;
}

TEST(tokenize, words_literals_and_separators) {
    struct row {
        std::string text;
        const char* expected;
    };
    // A period, comma or semicolon separates only before a blank or the line's end, so 1.5 stays
    // one word. Commas and semicolons leave no token. In the last row seven blanks and "MOVE A TO
    // B." make 19 characters; 53 more blanks reach column 72, so PERFORM X starts in column 73 and
    // is not read.
    const row rows[] = {
        {"       MOVE A TO B.", "MOVE@1 A@1 TO@1 B@1 .@1"},
        {"       Move a, b; c.", "Move@1 a@1 b@1 c@1 .@1"},
        {"       MOVE 1.5 TO X.", "MOVE@1 1.5@1 TO@1 X@1 .@1"},
        {"       DISPLAY \"A \"\"B\"\" C\".", "DISPLAY@1 L<A \"B\" C>@1 .@1"},
        {"       DISPLAY 'IT''S'.", "DISPLAY@1 L<IT'S>@1 .@1"},
        {"       DISPLAY \"X'Y\".", "DISPLAY@1 L<X'Y>@1 .@1"},
        {"       MOVE X\"0D\" N\"\x82\xA0\" TO A.", "MOVE@1 L<0D>@1 L<\x82\xA0>@1 TO@1 A@1 .@1"},
        {"       MOVE A(1:2) TO B.", "MOVE@1 A@1 (@1 1:2@1 )@1 TO@1 B@1 .@1"},
        {"       REPLACE ==A B== BY ==C==.", "REPLACE@1 ==@1 A@1 B@1 ==@1 BY@1 ==@1 C@1 ==@1 .@1"},
        {"       MOVE A TO B. *> PERFORM X", "MOVE@1 A@1 TO@1 B@1 .@1"},
        {"       DISPLAY \"*> NOT A COMMENT\".", "DISPLAY@1 L<*> NOT A COMMENT>@1 .@1"},
        {"       MOVE \x82\x6D\x82\x60 TO B.", "MOVE@1 \x82\x6D\x82\x60@1 TO@1 B@1 .@1"},
        {"       MOVE \"\x83\x5C\" TO B.", "MOVE@1 L<\x83\x5C>@1 TO@1 B@1 .@1"},
        {"      *PERFORM X.\n       STOP RUN.", "STOP@2 RUN@2 .@2"},
        {"       MOVE A TO B." + std::string(72 - 19, ' ') + "PERFORM X", "MOVE@1 A@1 TO@1 B@1 .@1"},
    };
    for (const row& r : rows) {
        const auto got = tokens_of(r.text);
        EXPECT_EQ(shown(got.tokens), r.expected) << r.text;
        // An unterminated literal is shown just like a closed one, so only the empty list tells
        // that the literals were closed.
        EXPECT_TRUE(got.diagnostics.empty()) << r.text;
    }
}

TEST(tokenize, continuation_of_literals_and_words) {
    struct row {
        std::string text;
        std::string expected;
    };
    // The text before the padding is 19 characters long, so the blanks end at column 72. Here the
    // source writes the 53 blanks that the tokenizer must add itself when the line stops after
    // ABC; both give the same value.
    const std::string open_to_72 = "       DISPLAY \"ABC" + std::string(72 - 19, ' ');
    // A continued token keeps the line it began on. For -999.777 the word grows from "-" to
    // "-999"; the period is first pushed as a token of its own, then taken back and joined to the
    // word when the next continuation begins with 7.
    const row rows[] = {
        // The literal runs through column 72; the continuation goes on after its quote.
        {cobol_test::lines({"       DISPLAY \"ABC", "      -    \"DEF\"."}),
         "DISPLAY@1 L<ABC                                                     DEF>@1 .@2"},
        {cobol_test::lines({open_to_72.c_str(), "      *A COMMENT BETWEEN", "      -    \"DEF\"."}),
         "DISPLAY@1 L<ABC                                                     DEF>@1 .@3"},
        {cobol_test::lines({"       PERFORM PARA-", "      -    ONE."}), "PERFORM@1 PARA-ONE@1 .@2"},
        // A period that ends the continued line is inside the word when the
        // continuation goes on with it: -999.777 written a character a line.
        {cobol_test::lines({"       MOVE -", "      -    999", "      -    .", "      -    777 TO X."}),
         "MOVE@1 -999.777@1 TO@4 X@4 .@4"},
        {cobol_test::lines({"       MOVE 1.", "      -    5 TO X."}), "MOVE@1 1.5@1 TO@2 X@2 .@2"},
        // A period before blanks ends the sentence; the next line is new.
        {cobol_test::lines({"       MOVE 1 TO X.", "           EXIT."}), "MOVE@1 1@1 TO@1 X@1 .@1 EXIT@2 .@2"},
        // A closing quote in column 72 and a continuation that begins with two
        // quotes: a doubled quote split over the lines.
        {cobol_test::lines({("       MOVE \"" + std::string(72 - 14, 'A') + "\"").c_str(), "      -    \"\"B\" TO X."}),
         "MOVE@1 L<" + std::string(72 - 14, 'A') + "\"B>@1 TO@2 X@2 .@2"},
    };
    for (const row& r : rows) {
        const auto got = tokens_of(r.text);
        EXPECT_EQ(shown(got.tokens), r.expected) << r.text;
        EXPECT_TRUE(got.diagnostics.empty()) << r.text;
    }
}

TEST(tokenize, comment_entries_are_free_text_up_to_area_a) {
    const std::string text = cobol_test::lines({
        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       AUTHOR. James O'Grady.",
        "           PERFORM X. \"OPEN", "       remarks.", "           IDENTIFICATION DIVISION.",
        "       DATA DIVISION."});
    const auto got = tokens_of(text);
    EXPECT_EQ(shown(got.tokens),
              "IDENTIFICATION@1 DIVISION@1 .@1 PROGRAM-ID@2 .@2 P@2 .@2 AUTHOR@3 .@3 remarks@5 .@5 DATA@7 DIVISION@7 .@7");
    // The apostrophe in O'Grady and the quote before OPEN would each open a literal and be
    // reported if the entries were scanned.
    EXPECT_TRUE(got.diagnostics.empty());
}

TEST(tokenize, what_cannot_be_read_is_a_diagnostic_with_its_line) {
    struct row {
        std::string text;
        cobol::problem kind;
        int line;
        const char* expected;
    };
    // An open literal is reported with its own line, either when the next line that is no
    // continuation arrives or at the end of the source. A continuation without a quote is reported
    // with the continuation's line; that also closes the literal, so DEF is read as a word and no
    // second report follows.
    const row rows[] = {
        {cobol_test::lines({"       DISPLAY \"ABC", "       STOP RUN."}), cobol::problem::unterminated_literal, 1,
         "DISPLAY@1 L<ABC                                                     >@1 STOP@2 RUN@2 .@2"},
        {cobol_test::lines({"       DISPLAY \"ABC"}), cobol::problem::unterminated_literal, 1,
         "DISPLAY@1 L<ABC                                                     >@1"},
        {cobol_test::lines({"       DISPLAY \"ABC", "      -    DEF."}), cobol::problem::continuation_without_quote, 2,
         "DISPLAY@1 L<ABC                                                     >@1 DEF@2 .@2"},
    };
    for (const row& r : rows) {
        const auto got = tokens_of(r.text);
        EXPECT_EQ(shown(got.tokens), r.expected) << r.text;
        // Must stop the test on failure, because entries[0] is read next.
        ASSERT_EQ(got.diagnostics.size(), 1u) << r.text;
        EXPECT_EQ(got.diagnostics[0].kind, r.kind) << r.text;
        EXPECT_EQ(got.diagnostics[0].where.line, r.line) << r.text;
    }
}

TEST(tokenize, the_token_bound_is_reported_once_and_kept_tokens_stay) {
    cobol::diagnostic_list diagnostics(20);
    cobol::reading_limits limits;
    limits.max_tokens_per_file = 3;
    limits.max_token_bytes = 4;
    const auto lines = cobol::read_source_lines("       MOVE LONGWORD TO B.\n       STOP RUN.\n", {}, limits, 0, diagnostics);
    cobol::text_store texts;
    const auto tokens = cobol::tokenize(lines, 0, limits, diagnostics, texts);
    EXPECT_EQ(shown(tokens), "MOVE@1 LONG@1 TO@1");
    ASSERT_EQ(diagnostics.entries.size(), 1u);
    EXPECT_EQ(diagnostics.entries[0].kind, cobol::problem::limit_reached);
}

TEST(tokenize, continued_words_and_literals_keep_the_byte_bound) {
    // Each continuation goes on past the bound: the token keeps its first
    // max_token_bytes bytes, text and value alike.
    const std::string closed_at_72 = "       MOVE \"" + std::string(72 - 14, 'A') + "\"";
    // Thirteen characters stand before the Bs, so 58 of them and the quote end in column 72, and
    // the next line's two quotes split a doubled quote once more.
    const std::string reopened_to_72 = "      -    \"\"" + std::string(72 - 14, 'B') + "\"";
    const std::string open_to_72 = "       MOVE \"" + std::string(72 - 13, 'A');
    const std::string word_to_72 = "       MOVE " + std::string(72 - 11, 'W');
    struct row {
        std::string text;
        const char* first;  // the token after MOVE, as shown
    };
    const row rows[] = {
        // A doubled quote split at column 72, twice over.
        {cobol_test::lines({closed_at_72.c_str(), reopened_to_72.c_str(), "      -    \"\"C\" TO X."}), "L<AAAAAAAA>"},
        {cobol_test::lines({open_to_72.c_str(), "      -    \"DEF\" TO X."}), "L<AAAAAAAA>"},
        {cobol_test::lines({word_to_72.c_str(), "      -    VWXYZ TO X."}), "WWWWWWWW"},
    };
    cobol::reading_limits limits;
    // The first line alone uses up the eight bytes, so each later piece meets a full token. A
    // literal's value then holds eight As, its text the opening quote and seven.
    limits.max_token_bytes = 8;
    for (const row& r : rows) {
        cobol::diagnostic_list diagnostics(20);
        const auto lines = cobol::read_source_lines(r.text, {}, limits, 0, diagnostics);
        cobol::text_store texts;
        const auto tokens = cobol::tokenize(lines, 0, limits, diagnostics, texts);
        ASSERT_GE(tokens.size(), 2u) << r.text;
        EXPECT_EQ(shown({tokens[1]}), std::string(r.first) + "@1") << r.text;
        for (const auto& t : tokens) {
            EXPECT_LE(t.text.size(), limits.max_token_bytes) << r.text;
            EXPECT_LE(t.value.size(), limits.max_token_bytes) << r.text;
        }
    }
}

}  // namespace

namespace {

// A token's column is kept in one byte: the last columns a word can begin
// in, on a fixed line (72) and on a free one (255, the free margin), and
// after a tab.
TEST(tokenize, columns_up_to_the_margins) {
    struct row {
        bool free;
        std::string text;
        int last_column;  // the column of the last token
    };
    // A row's column is where the last token begins, so XYZ counts as 72 although only X fits.
    // Tabs go to the next stop of eight: after A in column 8 the tab stands in 9 and B in 17;
    // after 200 blanks it stands in 201 and X in 209. A continuation with no token before it
    // starts a new one.
    const row rows[] = {
        {false, std::string(71, ' ') + "X", 72},
        {false, std::string(71, ' ') + "XYZ", 72},
        {false, "       A\tB", 17},
        {false, "      -    C", 12},
        {true, std::string(254, ' ') + "X", 255},
        {true, std::string(254, ' ') + "XY", 255},
        {true, "X", 1},
        {true, std::string(200, ' ') + "\tX", 209},
    };
    for (const row& r : rows) {
        cobol::diagnostic_list diagnostics(20);
        cobol::format_settings format;
        format.free_format = r.free;
        const cobol::file_lines lines = cobol::read_source_lines(r.text + "\n", format, {}, 0, diagnostics);
        cobol::text_store texts;
        const std::vector<cobol::token> tokens = cobol::tokenize(lines, 0, {}, diagnostics, texts);
        ASSERT_FALSE(tokens.empty()) << r.text;
        EXPECT_EQ(tokens.back().column, r.last_column) << r.text;
    }
}

}  // namespace
