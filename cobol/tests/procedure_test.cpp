/*
 * Feeds small COBOL sources through cobol::read_source and checks what is recorded for the
 * PROCEDURE DIVISION: section and paragraph spans, PERFORM targets, GO TO, CALL and ENTRY
 * statements, data section headers and paragraph descriptions. Most tests pass only the division's
 * body to only_program, which puts a fixed header before it and returns the single program found.
 * procedures_of and performs_of then flatten that program into one string, so a table row can
 * state a whole result as text. The remaining tests look at the fields directly.
 */
#include "cobol/reading.h"

#include <gtest/gtest.h>

#include <string>

#include "cobol/tests/fixtures.h"

namespace {

using cobol_test::lines;

cobol::program only_program(const std::string& procedure_text) {
    const std::string text = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.",
                                    "       PROCEDURE DIVISION."}) + procedure_text;
    cobol_test::table_lookup members({});
    cobol::reading_run run(members, {}, {});
    const auto facts = cobol::read_source(run, "SRC.CBL", text);
    // These are EXPECT checks because a gtest ASSERT returns without a value and so cannot stand
    // in a function that returns a program. Execution goes on after a failure, which is why the
    // return below guards against an empty list. The diagnostics check makes each caller also a
    // test that its source reads without complaint.
    EXPECT_EQ(facts.programs.size(), 1u);
    EXPECT_TRUE(facts.diagnostics.empty());
    return facts.programs.empty() ? cobol::program{} : facts.programs[0];
}

// Procedures as "S:name@first-last" or "P:section/name@first-last", a D for declaratives.
std::string procedures_of(const cobol::program& p) {
    std::string out;
    for (const auto& h : p.procedures) {
        if (!out.empty()) out += ' ';
        if (h.declarative) out += 'D';
        // The + binds tighter than the ?:, so the section name and slash belong to the paragraph
        // branch alone. A paragraph outside any section has an empty section name and shows as
        // "P:/A".
        out += h.kind == cobol::procedure_kind::section ? "S:" : "P:" + h.section + "/";
        out += h.name + "@" + std::to_string(h.header.line) + "-" + std::to_string(h.last.line);
    }
    return out;
}

std::string performs_of(const cobol::program& p) {
    // Indexed by the numeric value of the form, so the order here has to follow the order of the
    // enumerators; a form added or moved there needs the same change here.
    static const char* const forms[] = {"once", "times", "until", "varying"};
    std::string out;
    for (const auto& f : p.performs) {
        if (!out.empty()) out += ' ';
        // The ".." part appears only for a THRU range: "A>C..E:once@5" against "A>B:once@5" for a
        // single target.
        out += f.from + ">" + f.first + (f.last.empty() ? "" : ".." + f.last) + ":" +
               forms[static_cast<int>(f.form)] + "@" + std::to_string(f.where.line);
    }
    return out;
}

TEST(procedure, sections_paragraphs_and_declaratives_with_their_lines) {
    struct row {
        std::string text;
        const char* expected;
    };
    const row rows[] = {
        {lines({"       MAIN-PARA.", "           PERFORM SUB-PARA.", "           STOP RUN.", "       SUB-PARA.",
                "           EXIT."}),
         "P:/MAIN-PARA@4-6 P:/SUB-PARA@7-8"},
        {lines({"       MAIN SECTION.", "       M-1.", "           GOBACK.", "       sub section 50.",
                "       s-1. exit.", "       S-2.", "           EXIT."}),
         "S:MAIN@4-4 P:MAIN/M-1@5-6 S:sub@7-7 P:sub/s-1@8-8 P:sub/S-2@9-10"},
        {lines({"       DECLARATIVES.", "       ERR SECTION.", "           USE AFTER ERROR PROCEDURE ON F.",
                "       ERR-1.", "           DISPLAY \"E\".", "       END DECLARATIVES.", "       MAIN SECTION.",
                "           STOP RUN."}),
         "DS:ERR@5-6 DP:ERR/ERR-1@7-8 S:MAIN@10-11"},
        // A statement word ending a sentence is no header: EXIT., GOBACK., END-IF.
        {lines({"       A.", "           IF X", "               EXIT", "           END-IF.", "           EXIT.",
                "           GOBACK."}),
         "P:/A@4-9"},
        // A name that begins with END- is a name unless it is a scope
        // terminator: END-ROUTINE is a paragraph, END-READ. is not.
        {lines({"       A.", "           PERFORM END-ROUTINE.", "       END-ROUTINE.", "           READ F",
                "           END-READ.", "       END-RTN-EXIT.", "           EXIT."}),
         "P:/A@4-5 P:/END-ROUTINE@6-8 P:/END-RTN-EXIT@9-10"},
        // Names of the shop's own that begin with END- are procedures.
        {lines({"       MAIN SECTION.", "           PERFORM END-ROUTINE.", "       END-ROUTINE SECTION.",
                "       END-RTN-EXIT.", "           EXIT."}),
         "S:MAIN@4-5 S:END-ROUTINE@6-6 P:END-ROUTINE/END-RTN-EXIT@7-8"},
        // Paragraph names in area A without a period before them.
        {lines({"       A.", "           MOVE 1 TO X", "       B.", "           MOVE 2 TO Y"}), "P:/A@4-5 P:/B@6-7"},
        // A second PROCEDURE DIVISION header ends the paragraph before it.
        {lines({"       A.", "           MOVE 1 TO X.", "       PROCEDURE DIVISION.", "       B.", "           EXIT."}),
         "P:/A@4-5 P:/B@7-8"},
    };
    for (const row& r : rows) EXPECT_EQ(procedures_of(only_program(r.text)), r.expected) << r.text;
}

TEST(procedure, perform_targets_and_forms) {
    struct row {
        std::string text;
        const char* expected;
    };
    const row rows[] = {
        {lines({"       A.", "           PERFORM B. PERFORM C THRU E.", "           perform d through f 3 times."}),
         "A>B:once@5 A>C..E:once@5 A>d..f:times@6"},
        {lines({"       A.", "           PERFORM B UNTIL X > 1", "           PERFORM C VARYING I FROM 1 BY 1",
                "               UNTIL I > 9", "           PERFORM D WITH TEST AFTER UNTIL Y"}),
         "A>B:until@5 A>C:varying@6 A>D:until@8"},
        // The target on the next line.
        {lines({"       A.", "           PERFORM", "               B-PARA."}), "A>B-PARA:once@5"},
        // Inline PERFORMs are not targets.
        {lines({"       A.", "           PERFORM UNTIL X", "               DISPLAY X", "           END-PERFORM",
                "           PERFORM 3 TIMES DISPLAY X END-PERFORM", "           PERFORM N TIMES CONTINUE END-PERFORM",
                "           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 2 CONTINUE END-PERFORM",
                "           PERFORM WITH TEST BEFORE UNTIL X CONTINUE END-PERFORM",
                "           PERFORM DISPLAY X END-PERFORM.", "           PERFORM W-N(2) TIMES CONTINUE END-PERFORM."}),
         ""},
        // Targets beginning with END-; a scope terminator is none.
        {lines({"       A.", "           PERFORM END-PROC THRU END-RTN-EXIT",
                "           IF X PERFORM B END-IF."}),
         "A>END-PROC..END-RTN-EXIT:once@5 A>B:once@6"},
        // A qualified target.
        {lines({"       A.", "           PERFORM B OF S-1 THRU C IN S-1."}), "A>B..C:once@5"},
        // Words in literals and comments are never statements.
        {lines({"       A.", "           DISPLAY \"PERFORM X\"", "      *    PERFORM Y", "           PERFORM Z. *> PERFORM W"}),
         "A>Z:once@7"},
    };
    for (const row& r : rows) EXPECT_EQ(performs_of(only_program(r.text)), r.expected) << r.text;
}

TEST(procedure, go_to_call_and_entry) {
    const auto p = only_program(lines({"       A.", "           GO TO B.", "           GO C D E DEPENDING ON X.",
                                       "           GO TO.", "           CALL \"SUB1\" USING X.",
                                       "           CALL WS-NAME.", "           Call 'sub2'.",
                                       "           ENTRY \"ALT\" USING Y.", "           DISPLAY \"CALL FAIL\".",
                                       "           GO TO END-RTN."}));
    // ASSERT rather than EXPECT, since the lines below index up to 3 and would read past the end
    // of a shorter list.
    ASSERT_EQ(p.go_tos.size(), 4u);
    EXPECT_EQ(p.go_tos[3].targets, std::vector<std::string>{"END-RTN"});
    EXPECT_EQ(p.go_tos[0].targets, std::vector<std::string>{"B"});
    EXPECT_FALSE(p.go_tos[0].depending);
    EXPECT_EQ(p.go_tos[1].targets, (std::vector<std::string>{"C", "D", "E"}));
    EXPECT_TRUE(p.go_tos[1].depending);
    EXPECT_EQ(p.go_tos[1].where.line, 6);
    // A bare GO TO is still recorded, with no targets, so the entries after it keep their
    // positions.
    EXPECT_TRUE(p.go_tos[2].targets.empty());
    ASSERT_EQ(p.calls.size(), 3u);
    EXPECT_EQ(p.calls[0].target, "SUB1");
    EXPECT_TRUE(p.calls[0].literal);
    EXPECT_EQ(p.calls[0].from, "A");
    EXPECT_EQ(p.calls[1].target, "WS-NAME");
    // A CALL through a data name is told apart from a quoted one by this flag alone; the quotes
    // themselves are not part of the target.
    EXPECT_FALSE(p.calls[1].literal);
    EXPECT_EQ(p.calls[2].target, "sub2");
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].name, "ALT");
    EXPECT_EQ(p.entries[0].where.line, 11);
}

TEST(procedure, data_sections_and_embedded_statements) {
    // Written out in full because the header of only_program goes straight to the PROCEDURE
    // DIVISION and leaves no room for data sections.
    const std::string text = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.",
                                    "       DATA DIVISION.", "       FILE SECTION.", "       working-storage section.",
                                    "       01 A PIC X.", "       LINKAGE SECTION.", "       PROCEDURE DIVISION.",
                                    "           EXEC SQL CALL X END-EXEC.", "           STOP RUN."});
    cobol_test::table_lookup members({});
    cobol::reading_run run(members, {}, {});
    const auto f = cobol::read_source(run, "S", text);
    ASSERT_EQ(f.programs.size(), 1u);
    const auto& p = f.programs[0];
    ASSERT_EQ(p.data_sections.size(), 3u);
    EXPECT_EQ(p.data_sections[0].name, "FILE");
    EXPECT_EQ(p.data_sections[1].name, "working-storage");
    EXPECT_EQ(p.data_sections[1].where.line, 5);
    EXPECT_EQ(p.data_sections[2].name, "LINKAGE");
    EXPECT_EQ(p.procedure_division.line, 8);
    // The CALL inside EXEC SQL belongs to the embedded statement and must not be counted as a
    // COBOL call.
    EXPECT_TRUE(p.calls.empty());
}

TEST(procedure, descriptions_from_the_comments_around_the_header) {
    struct row {
        std::string text;
        const char* expected;
    };
    // Borders made of asterisks and the asterisk closing a boxed line are dropped, as is the
    // "(R01)" mark in front of a text. A comment just below the header serves when none stands
    // above it. Double-byte text has to come back byte for byte, although some second bytes fall
    // in the ASCII range. A statement between comment and header breaks the link, and a comment
    // holding only EJECT gives an empty description.
    const row rows[] = {
        {lines({"      ****************************", "      * READ THE MASTER FILE     *",
                "      ****************************", "       READ-MASTER.", "           EXIT."}),
         "READ THE MASTER FILE"},
        {lines({"       READ-MASTER.", "      *    (R01) AFTER THE HEADER", "           EXIT."}), "AFTER THE HEADER"},
        {lines({"      * \x83\x7D\x83\x58\x83\x5E\x93\xC7\x8D\x9E", "       READ-MASTER.", "           EXIT."}),
         "\x83\x7D\x83\x58\x83\x5E\x93\xC7\x8D\x9E"},
        {lines({"      *    BEFORE A STATEMENT", "           CONTINUE.", "       READ-MASTER.", "           EXIT."}), ""},
        {lines({"      *    EJECT", "       READ-MASTER.", "           EXIT."}), ""},
    };
    for (const row& r : rows) {
        const auto p = only_program(r.text);
        // back() on an empty vector is undefined, so the row must stop here if no procedure was
        // found.
        ASSERT_FALSE(p.procedures.empty()) << r.text;
        EXPECT_EQ(p.procedures.back().description, r.expected) << r.text;
    }
}

}  // namespace
