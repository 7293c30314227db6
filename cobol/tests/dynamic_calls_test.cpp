/*
 * Checks which program names the reader attaches to a CALL, CANCEL or CICS XCTL, above all when
 * the target is a data item. The tests build small COBOL sources in memory, read them through
 * read() and compare a compact text of the facts with the expected one. In that text a colon
 * precedes a literal target and a question mark an identifier, @ gives the source line, and
 * brackets hold the candidate names with the lines they came from. Line numbers are part of the
 * expectation, so adding a line to a source shifts them.
 */
#include <gtest/gtest.h>

#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tests/uses_text.h"

namespace {

using cobol_test::lines;
using cobol_test::program_with;

// Gives each source a fresh run and an empty member table, so no candidate can come from copied
// text or from an earlier row. The run is gone by the time the facts are compared, so they must
// not refer to it.
cobol::source_facts read(const std::string& text, cobol::reading_limits limits = {}) {
    cobol_test::table_lookup members({});
    cobol::reading_run run(members, {}, limits);
    return cobol::read_source(run, "SRC.CBL", text);
}

TEST(dynamic_calls, an_identifier_gets_its_value_and_the_literals_moved_to_it) {
    struct row {
        std::string text;
        const char* calls;
    };
    const row rows[] = {
        // Static: the literal is the target.
        {program_with({}, {"           CALL 'SUBA' USING X."}), "call:SUBA@6"},
        // The item's VALUE, blanks after the name dropped.
        {program_with({"       01  WS-PGM PIC X(8) VALUE 'SUBB    '."}, {"           CALL WS-PGM."}),
         "call?WS-PGM@7[SUBB@5]"},
        // VALUE IS, on a continued entry; then MOVEs before and after the CALL.
        {program_with({"       01  WS-PGM PIC X(8)", "           VALUE IS \"SUBC\"."},
                      {"           MOVE 'SUBD' TO WS-PGM", "           CALL WS-PGM", "           MOVE 'SUBE' TO WS-PGM."}),
         "call?WS-PGM@9[SUBC@6][SUBD@8][SUBE@10]"},
        // A MOVE to several items, subscripted and qualified; case-blind.
        {program_with({}, {"           MOVE 'SUBF' TO A B(1) C OF G", "           CALL b", "           CALL c."}),
         "call?b@7[SUBF@6] call?c@8[SUBF@6]"},
        // A name given twice is one candidate, at its first place.
        {program_with({"       01  WS-PGM PIC X(8) VALUE 'SUBG'."}, {"           MOVE 'SUBG' TO WS-PGM", "           CALL WS-PGM."}),
         "call?WS-PGM@8[SUBG@5]"},
        // Unresolved: no VALUE, a MOVE of an item or a figurative constant,
        // a condition's value, a hex literal, a literal moved elsewhere.
        {program_with({"       01  WS-PGM PIC X(8).", "           88 IS-H VALUE 'SUBH'.", "       01  WS-OTHER PIC X(8) VALUE 'SUBI'."},
                      {"           MOVE WS-OTHER TO WS-PGM", "           MOVE SPACES TO WS-PGM", "           MOVE X'C1C2' TO WS-PGM",
                       "           MOVE 'SUBJ' TO WS-THIRD", "           CALL WS-PGM."}),
         "call?WS-PGM@13"},
        // CICS LINK and XCTL resolve as CALL does.
        {program_with({"       01  WS-PGM PIC X(8) VALUE 'SUBK'."},
                      {"           EXEC CICS XCTL PROGRAM(WS-PGM) END-EXEC", "           MOVE 'SUBL' TO WS-PGM."}),
         "xctl?WS-PGM@7[SUBK@5][SUBL@8]"},
    };
    for (const row& r : rows) {
        const auto f = read(r.text);
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        EXPECT_EQ(cobol_test::calls_of(f.programs[0]), r.calls) << r.text;
        // An identifier without candidates is an ordinary result, so the unresolved row must leave
        // no problem either.
        EXPECT_EQ(cobol_test::problems_text(f), "") << r.text;
    }
}

TEST(dynamic_calls, only_the_program_s_own_values_and_moves_count) {
    const auto f = read(lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. OUTER.",
                               "       DATA DIVISION.", "       WORKING-STORAGE SECTION.",
                               "       01  WS-PGM PIC X(8) VALUE 'OUTV'.", "       PROCEDURE DIVISION.",
                               "           MOVE 'OUTM' TO WS-PGM", "           CALL WS-PGM.",
                               "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. INNER.",
                               "       DATA DIVISION.", "       WORKING-STORAGE SECTION.",
                               "       01  WS-PGM PIC X(8).", "       PROCEDURE DIVISION.",
                               "           CALL WS-PGM.", "       END PROGRAM INNER.", "       END PROGRAM OUTER."}));
    ASSERT_EQ(f.programs.size(), 2u);
    EXPECT_EQ(cobol_test::calls_of(f.programs[0]), "call?WS-PGM@8[OUTV@5][OUTM@7]");
    EXPECT_EQ(cobol_test::calls_of(f.programs[1]), "call?WS-PGM@15");
}

// One CANCEL with two targets gives two entries on the same line, and none of them may turn up
// among the calls.
TEST(dynamic_calls, cancel_is_noted_with_each_target) {
    const auto f = read(program_with({}, {"           CANCEL 'SUBA' WS-PGM", "           CANCEL \"SUBB\".", "           STOP RUN."}));
    ASSERT_EQ(f.programs.size(), 1u);
    EXPECT_EQ(cobol_test::cancels_of(f.programs[0]), ":SUBA@6 ?WS-PGM@6 :SUBB@7");
    EXPECT_EQ(cobol_test::calls_of(f.programs[0]), "");
}

TEST(dynamic_calls, the_candidate_bound_keeps_the_first_and_says_so) {
    cobol::reading_limits limits;
    limits.max_call_candidates = 2;
    const auto f = read(program_with({}, {"           MOVE 'A1' TO WS-PGM", "           MOVE 'A2' TO WS-PGM",
                                          "           MOVE 'A3' TO WS-PGM", "           CALL WS-PGM."}),
                        limits);
    ASSERT_EQ(f.programs.size(), 1u);
    EXPECT_EQ(cobol_test::calls_of(f.programs[0]), "call?WS-PGM@9[A1@6][A2@7]");
    EXPECT_EQ(cobol_test::problems_text(f), "limit-reached@9:max_call_candidates");
}

}  // namespace
