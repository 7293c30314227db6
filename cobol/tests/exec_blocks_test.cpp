/*
 * Checks how the reader treats EXEC blocks: which facts it takes from CICS commands, and that the
 * rest of a block stays out of the COBOL facts. Sources built in memory go through read_source,
 * and the calls, CICS facts and problems are compared as compact texts, with a colon before a
 * literal, a question mark before an identifier and the line after @. The later tests cover blocks
 * that lack END-EXEC or exceed the token bound, where reading has to recover and go on with the
 * statements that follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tests/uses_text.h"

namespace {

using cobol_test::program_with;

// The caller owns the member table, so a test can look afterwards at which members were asked for.
cobol::source_facts read(const std::string& text, cobol_test::table_lookup& members) {
    cobol::reading_run run(members, {}, {});
    return cobol::read_source(run, "SRC.CBL", text);
}

TEST(exec_cics, link_xctl_transids_and_maps) {
    struct row {
        std::string text;
        const char* calls;
        const char* cics;
        const char* problems;
    };
    const row rows[] = {
        // PROGRAM among the options in any order; the literal's padding dropped.
        {program_with({}, {"           EXEC CICS LINK PROGRAM('SUBA    ') COMMAREA(X) END-EXEC",
                           "           EXEC CICS XCTL COMMAREA(WS-AREA) LENGTH(LENGTH OF WS-AREA)",
                           "                PROGRAM(\"SUBB\")", "           END-EXEC."}),
         "link:SUBA@6 xctl:SUBB@7", "", ""},
        // A LINK with no PROGRAM cannot be read.
        {program_with({}, {"           EXEC CICS LINK COMMAREA(X) END-EXEC."}), "", "", "unreadable-exec@6:CICS LINK"},
        // RETURN with and without TRANSID; START of an identifier.
        {program_with({}, {"           EXEC CICS RETURN TRANSID('T001') COMMAREA(X) END-EXEC",
                           "           EXEC CICS RETURN END-EXEC", "           EXEC CICS START TRANSID(WS-TRAN) END-EXEC."}),
         "", "return:T001@6 start?WS-TRAN@8", ""},
        // SEND MAP and RECEIVE MAP with their mapsets; SEND TEXT names no map.
        {program_with({}, {"           EXEC CICS SEND MAP('MAP1') MAPSET('SET1') ERASE END-EXEC",
                           "           EXEC CICS RECEIVE MAP('MAP1') MAPSET(WS-SET) INTO(X) END-EXEC",
                           "           EXEC CICS SEND TEXT FROM(MSG) END-EXEC", "           EXEC CICS SEND MAP(M2) END-EXEC."}),
         "", "send:MAP1/:SET1@6 receive:MAP1/?WS-SET@7 send?M2@9", ""},
        // Lower case.
        {program_with({}, {"           exec cics xctl program('subc') end-exec."}), "xctl:subc@6", "", ""},
    };
    for (const row& r : rows) {
        cobol_test::table_lookup members({});
        const auto f = read(r.text, members);
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        EXPECT_EQ(cobol_test::calls_of(f.programs[0]), r.calls) << r.text;
        EXPECT_EQ(cobol_test::cics_of(f.programs[0]), r.cics) << r.text;
        // Compared in every row, so a RETURN without TRANSID or a SEND TEXT must be passed over
        // without a problem, unlike a LINK without PROGRAM.
        EXPECT_EQ(cobol_test::problems_text(f), r.problems) << r.text;
    }
}

TEST(exec_blocks, nothing_inside_a_block_is_a_cobol_statement) {
    // MEMB really exists here, so a COPY wrongly taken from inside the block would succeed and
    // show up in both the copies and the members asked for.
    cobol_test::table_lookup members(std::map<std::string, std::string>{{"MEMB", "       01  X PIC X.\n"}});
    const auto f = read(program_with({"           EXEC SQL DECLARE T TABLE (COPY CHAR(1)) END-EXEC."},
                                     {"       PARA-1.", "           EXEC CICS HANDLE CONDITION ERROR(PARA-1)",
                                      "                PERFORM PARA-1 CALL 'SUBX' COPY MEMB GO TO PARA-1",
                                      "           END-EXEC", "           PERFORM PARA-1."}),
                        members);
    ASSERT_EQ(f.programs.size(), 1u);
    const auto& p = f.programs[0];
    EXPECT_EQ(p.performs.size(), 1u);
    // The check before it lets the test run on, so this one has to stop it before performs[0] is
    // read from an empty list.
    ASSERT_FALSE(p.performs.empty());
    EXPECT_EQ(p.performs[0].where.line, 11);
    EXPECT_TRUE(p.calls.empty());
    EXPECT_TRUE(p.go_tos.empty());
    EXPECT_TRUE(f.copies.empty());
    EXPECT_TRUE(members.asked.empty());
    ASSERT_EQ(p.procedures.size(), 1u);
    EXPECT_EQ(cobol_test::problems_text(f), "");
}

// The problem is reported at the line of EXEC and names the word after it, or EXEC itself when the
// text ends there.
TEST(exec_blocks, a_block_without_end_exec_ends_at_the_period) {
    struct row {
        std::string text;
        int performs;
        const char* problems;
    };
    const row rows[] = {
        // The PERFORM after the period is read.
        {program_with({}, {"           EXEC CICS RETURN TRANSID('T1').", "           PERFORM P2."}), 1,
         "unterminated-exec@6:CICS"},
        // At the text's end, and with nothing after EXEC.
        {program_with({}, {"           EXEC SQL SELECT A FROM T"}), 0, "unterminated-exec@6:SQL"},
        {program_with({}, {"           EXEC"}), 0, "unterminated-exec@6:EXEC"},
    };
    for (const row& r : rows) {
        cobol_test::table_lookup members({});
        const auto f = read(r.text, members);
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        EXPECT_EQ(static_cast<int>(f.programs[0].performs.size()), r.performs) << r.text;
        EXPECT_EQ(cobol_test::problems_text(f), r.problems) << r.text;
    }
}

TEST(exec_blocks, the_block_bound_stops_a_block_that_runs_on) {
    cobol_test::table_lookup members({});
    cobol::reading_limits limits;
    limits.max_exec_tokens = 4;
    // Builds its own run because read() in this file passes default limits.
    cobol::reading_run run(members, {}, limits);
    const auto f = cobol::read_source(
        run, "S", program_with({}, {"           EXEC CICS LINK PROGRAM('SUBA') END-EXEC", "           PERFORM P2."}));
    ASSERT_EQ(f.programs.size(), 1u);
    EXPECT_EQ(cobol_test::problems_text(f), "unterminated-exec@6:CICS unreadable-exec@6:CICS LINK");
    // Cutting the block short must not lose the statement on the next line.
    EXPECT_EQ(f.programs[0].performs.size(), 1u);
}

}  // namespace
