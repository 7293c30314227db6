/*
 * Checks what is drawn from EXEC SQL blocks in a COBOL source: the tables a statement names and
 * how it uses them, the link from a FETCH to the tables of its cursor, and INCLUDE handled as a
 * copy of a member. program_with builds a source from data lines and procedure lines, read runs it
 * against a table of members, and sql_of and problems_text turn the facts into text. The cursor
 * cases depend on both parts, since the cursor is declared among the data lines and fetched in the
 * procedure.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tests/uses_text.h"

namespace {

using cobol_test::program_with;

// The lookup comes from the caller, so a test decides which members an INCLUDE can find; a test
// without any passes an empty table.
cobol::source_facts read(const std::string& text, cobol_test::table_lookup& members) {
    cobol::reading_run run(members, {}, {});
    return cobol::read_source(run, "SRC.CBL", text);
}

TEST(sql_tables, each_table_with_its_statement_s_kind) {
    struct row {
        std::string text;
        const char* tables;
        const char* problems;
    };
    const row rows[] = {
        {program_with({}, {"           EXEC SQL SELECT A, B INTO :WS-A, :WS-B", "                FROM T1 WHERE A = 1 END-EXEC."}),
         "select:T1@7", ""},
        // Comma lists (glued too), qualified names, correlation names, AS.
        {program_with({}, {"           EXEC SQL SELECT X.A FROM SCH.T1 X, T2 AS Y,T3", "             ,T4 Z END-EXEC."}),
         "select:SCH|T1@6 select:T2@6 select:T3@6 select:T4@7", ""},
        // A list of unqualified tables, each on its own line, no correlation.
        {program_with({}, {"           EXEC SQL SELECT 1 FROM T1,", "                T2", "           END-EXEC."}),
         "select:T1@6 select:T2@7", ""},
        // JOINs, a subquery's FROM; a FROM inside a function is none.
        {program_with({}, {"           EXEC SQL SELECT SUBSTR(A FROM 2), EXTRACT(YEAR FROM D)",
                           "             FROM T1 A INNER JOIN T2 B ON A.K = B.K",
                           "             LEFT OUTER JOIN DB.S.T3 ON 1 = 1",
                           "             WHERE A.K IN (SELECT K FROM T4",
                           "             WHERE K > (SELECT MAX(K) FROM T5))",
                           "           END-EXEC."}),
         "select:T1@7 select:T2@7 select:DB.S|T3@8 select:T4@9 select:T5@10", ""},
        // INSERT, with VALUES and with a SELECT; UPDATE; DELETE with a subquery.
        {program_with({}, {"           EXEC SQL INSERT INTO S.T1 (A, B) VALUES (:A, :B) END-EXEC",
                           "           EXEC SQL INSERT INTO T2 SELECT * FROM T3 END-EXEC",
                           "           EXEC SQL UPDATE T4 X SET A = 1",
                           "             WHERE B IN (SELECT B FROM T5) END-EXEC",
                           "           EXEC SQL DELETE FROM T6",
                           "             WHERE EXISTS (SELECT 1 FROM T7) END-EXEC."}),
         "insert:S|T1@6 insert:T2@7 select:T3@7 update:T4@8 select:T5@9 delete:T6@10 select:T7@11", ""},
        // Statements that name no table.
        {program_with({}, {"           EXEC SQL COMMIT END-EXEC", "           EXEC SQL WHENEVER SQLERROR GO TO P1 END-EXEC",
                           "           EXEC SQL DECLARE T1 TABLE (A CHAR(1)) END-EXEC."}),
         "", ""},
        // A delimited name stays as written, whatever it holds.
        {program_with({}, {"           EXEC SQL SELECT 1 FROM \"a<b>&'c\" END-EXEC."}), "select:a<b>&'c@6", ""},
        // What cannot be read.
        {program_with({}, {"           EXEC SQL SELECT 1 FROM WHERE END-EXEC",
                           "           EXEC SQL INSERT INTO :HOST VALUES (1) END-EXEC."}),
         "", "unreadable-exec@6:SQL SELECT unreadable-exec@7:SQL INSERT"},
    };
    for (const row& r : rows) {
        cobol_test::table_lookup members({});
        const auto f = read(r.text, members);
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        EXPECT_EQ(cobol_test::sql_of(f.programs[0]), r.tables) << r.text;
        EXPECT_EQ(cobol_test::problems_text(f), r.problems) << r.text;
    }
}

TEST(sql_tables, a_fetch_reads_its_cursor_s_tables) {
    cobol_test::table_lookup members({});
    const auto f = read(program_with({"           EXEC SQL DECLARE C1 CURSOR FOR SELECT A FROM T1, T2",
                                      "           END-EXEC.",
                                      "           EXEC SQL DECLARE C2 INSENSITIVE SCROLL CURSOR WITH HOLD FOR",
                                      "                SELECT A FROM S.T3 END-EXEC."},
                                     {"           EXEC SQL FETCH C1 INTO :A END-EXEC",
                                      "           EXEC SQL FETCH NEXT FROM c2 INTO :A END-EXEC",
                                      "           EXEC SQL FETCH C3 INTO :A END-EXEC."}),
                        members);
    ASSERT_EQ(f.programs.size(), 1u);
    EXPECT_EQ(cobol_test::sql_of(f.programs[0]),
              "cursor:T1(C1)@5 cursor:T2(C1)@5 cursor:S|T3(C2)@8 fetch:T1(C1)@10 fetch:T2(C1)@10 fetch:S|T3(c2)@11");
    EXPECT_EQ(cobol_test::problems_text(f), "unknown-cursor@12:C3");
}

TEST(sql_include, is_a_copy_and_sqlca_is_a_system_member) {
    // Only DCLT1 is in the table. SQLCA and SQLDA are not found either, but that gives the outcome
    // "system" and no diagnostic, while NOSUCH is reported as missing.
    cobol_test::table_lookup members(std::map<std::string, std::string>{
        {"DCLT1", "           EXEC SQL DECLARE C1 CURSOR FOR SELECT A FROM T1 END-EXEC.\n"}});
    const auto f = read(program_with({"           EXEC SQL INCLUDE SQLCA END-EXEC.", "           EXEC SQL INCLUDE SQLDA",
                                      "           END-EXEC.", "           EXEC SQL INCLUDE DCLT1 END-EXEC.",
                                      "           EXEC SQL INCLUDE NOSUCH END-EXEC."},
                                     {"           EXEC SQL FETCH C1 INTO :A END-EXEC."}),
                        members);
    ASSERT_EQ(f.copies.size(), 4u);
    const char* names[] = {"SQLCA", "SQLDA", "DCLT1", "NOSUCH"};
    const cobol::copy_outcome outcomes[] = {cobol::copy_outcome::system, cobol::copy_outcome::system,
                                            cobol::copy_outcome::read, cobol::copy_outcome::missing};
    const int where[] = {5, 6, 8, 9};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.copies[k].member, names[k]);
        EXPECT_TRUE(f.copies[k].sql_include);
        EXPECT_EQ(f.copies[k].system_member, k < 2) << names[k];
        EXPECT_EQ(f.copies[k].outcome, outcomes[k]) << names[k];
        EXPECT_EQ(f.copies[k].where.line, where[k]);
    }
    ASSERT_EQ(f.programs.size(), 1u);
    EXPECT_EQ(f.programs[0].copies.size(), 4u);
    // The member's cursor is the program's.
    EXPECT_EQ(cobol_test::sql_of(f.programs[0]), "cursor:T1(C1)@1 fetch:T1(C1)@11");
    EXPECT_EQ(cobol_test::problems_text(f), "missing-member@9:NOSUCH");
    // A member found for SQLCA is read as any other.
    cobol_test::table_lookup with_sqlca(std::map<std::string, std::string>{{"SQLCA", "       01  SQLCODE PIC S9(9).\n"}});
    const auto g = read(program_with({"           EXEC SQL INCLUDE SQLCA END-EXEC."}, {}), with_sqlca);
    ASSERT_EQ(g.copies.size(), 1u);
    EXPECT_EQ(g.copies[0].outcome, cobol::copy_outcome::read);
    // The flag follows from the name and the outcome from the lookup, so a SQLCA that is found is
    // both "read" and a system member.
    EXPECT_TRUE(g.copies[0].system_member);
}

}  // namespace
