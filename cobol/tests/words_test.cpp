#include "cobol/words.h"

#include <gtest/gtest.h>

#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

TEST(words, only_single_byte_letters_fold) {
    struct row {
        std::string a, b;
        bool same;
    };
    const row rows[] = {
        {"Perform", "PERFORM", true},
        {"ws-name-1", "WS-NAME-1", true},
        {"WS-NAME", "WS-NAMES", false},
        // 82 61 and 82 81 differ only in a second byte that looks like a letter.
        {"\x82\x61", "\x82\x41", false},
        {"A\x82\x61", "a\x82\x61", true},
        {"\x83\x61", "\x83\x61", true},
    };
    for (const row& r : rows) EXPECT_EQ(cobol::same_word(r.a, r.b), r.same) << r.a << " " << r.b;
    EXPECT_EQ(cobol::fold_word("ab\x82\x61z"), "AB\x82\x61Z");
}

// The settings of the source format, seen in the facts.
TEST(format_settings, debug_lines_and_the_ibm_margin_change_what_is_read) {
    const std::string text = cobol_test::lines({
        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       PROCEDURE DIVISION.", "       A.",
        "      D    PERFORM DEBUG-PARA.",
        // 72 bytes: under the IBM count, the shift in and out push CALL's
        // operand past column 72.
        "           MOVE \x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0 TO X"
        "                          CALL XY"});
    struct row {
        bool debug_lines, ibm;
        size_t performs, calls;
    };
    const row rows[] = {{false, false, 0, 1}, {true, false, 1, 1}, {false, true, 0, 0}};
    for (const row& r : rows) {
        cobol_test::table_lookup members({});
        cobol::format_settings format;
        format.debug_lines = r.debug_lines;
        format.ibm_columns = r.ibm;
        cobol::reading_run run(members, format, {});
        const auto f = cobol::read_source(run, "S", text);
        ASSERT_EQ(f.programs.size(), 1u);
        EXPECT_EQ(f.programs[0].performs.size(), r.performs) << r.debug_lines << r.ibm;
        EXPECT_EQ(f.programs[0].calls.size(), r.calls) << r.debug_lines << r.ibm;
    }
}

}  // namespace
