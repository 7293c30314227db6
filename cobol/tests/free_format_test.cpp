#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"
#include "cobol/tests/uses_text.h"

namespace {

// A line of a program, written in area A, area B, or as a comment.
struct line {
    char area;  // 'A', 'B' or '*'
    const char* text;
};

// Fixed format: a sequence number, the indicator, areas A and B.
std::string fixed(const std::vector<line>& program) {
    std::string out;
    int number = 0;
    for (const line& l : program) {
        const std::string sequence = std::to_string((++number) * 10);
        out += std::string(6 - std::min<size_t>(6, sequence.size()), '0') + sequence.substr(0, 6);
        out += l.area == '*' ? "*" : " ";
        out += l.area == 'B' ? "    " : "";
        out += l.text;
        out += "\r\n";
    }
    return out;
}

// Free format: no sequence area, any indentation, "*>" comments.
std::string free(const std::vector<line>& program, const char* first_line = nullptr) {
    std::string out = first_line != nullptr ? std::string(first_line) + "\n" : std::string();
    for (const line& l : program) {
        out += l.area == '*' ? "*> " : l.area == 'B' ? "  " : "";
        out += l.text;
        out += "\n";
    }
    return out;
}

// The facts that do not depend on columns.
std::string facts_text(const cobol::source_facts& f) {
    std::string out;
    for (const auto& p : f.programs) {
        out += "program " + p.name + "@" + std::to_string(p.first.line) + "-" + std::to_string(p.last.line) + "\n";
        for (const auto& h : p.procedures) out += " procedure " + h.name + "@" + std::to_string(h.header.line);
        out += "\n";
        for (const auto& r : p.performs) out += " perform " + r.first + "@" + std::to_string(r.where.line);
        out += "\n calls " + cobol_test::calls_of(p) + "\n cancels " + cobol_test::cancels_of(p);
        out += "\n cics " + cobol_test::cics_of(p) + "\n sql " + cobol_test::sql_of(p);
        out += "\n files " + cobol_test::files_of(p) + "\n";
    }
    for (const auto& c : f.copies) out += "copy " + c.member + "@" + std::to_string(c.where.line) + "\n";
    return out + "problems " + cobol_test::problems_text(f) + "\n";
}

cobol::source_facts read(const std::string& text, bool free_start) {
    cobol_test::table_lookup members(std::map<std::string, std::string>{{"MEMB", "       01  M PIC X.\n"}});
    cobol::format_settings format;
    format.free_format = free_start;
    cobol::reading_run run(members, format, {});
    return cobol::read_source(run, "SRC.CBL", text);
}

const std::vector<std::vector<line>> programs = {
    {{'A', "IDENTIFICATION DIVISION."}, {'A', "PROGRAM-ID. FIRST."}, {'A', "DATA DIVISION."},
     {'A', "WORKING-STORAGE SECTION."}, {'A', "01  WS-PGM PIC X(8) VALUE 'SUBA'."}, {'B', "COPY MEMB."},
     {'A', "PROCEDURE DIVISION."}, {'A', "MAIN-PARA."}, {'*', "PERFORM NOT-THIS"},
     {'B', "PERFORM SECOND-PARA *> and a note"}, {'B', "MOVE 'SUBB' TO WS-PGM"}, {'B', "CALL WS-PGM"},
     {'B', "CANCEL WS-PGM."}, {'A', "SECOND-PARA."}, {'B', "CALL \"SUBC\" USING WS-PGM."},
     {'A', "END PROGRAM FIRST."}},
    {{'A', "IDENTIFICATION DIVISION."}, {'A', "PROGRAM-ID. CICSPGM."}, {'A', "DATA DIVISION."},
     {'A', "WORKING-STORAGE SECTION."}, {'B', "EXEC SQL INCLUDE SQLCA END-EXEC."},
     {'B', "EXEC SQL DECLARE C1 CURSOR FOR SELECT A FROM S.T1 X, T2"}, {'B', "END-EXEC."},
     {'A', "PROCEDURE DIVISION."}, {'B', "EXEC CICS RECEIVE MAP('MAP1') MAPSET('SET1')"}, {'B', "END-EXEC"},
     {'B', "EXEC SQL FETCH C1 INTO :A END-EXEC"}, {'B', "EXEC SQL UPDATE T3 SET A = 1 END-EXEC"},
     {'B', "EXEC CICS XCTL PROGRAM('NEXTPGM') END-EXEC"}, {'B', "EXEC CICS RETURN TRANSID('T1') END-EXEC."}},
    {{'A', "IDENTIFICATION DIVISION."}, {'A', "PROGRAM-ID. FILES."}, {'A', "ENVIRONMENT DIVISION."},
     {'A', "FILE-CONTROL."}, {'B', "SELECT IN-FILE ASSIGN TO INDD."}, {'A', "DATA DIVISION."},
     {'A', "FILE SECTION."}, {'A', "FD  IN-FILE."}, {'A', "01  IN-REC PIC X."}, {'A', "PROCEDURE DIVISION."},
     {'B', "OPEN I-O IN-FILE"}, {'B', "READ IN-FILE"}, {'B', "REWRITE IN-REC"}, {'B', "STOP RUN."}},
};

TEST(free_format, a_program_gives_the_same_facts_in_either_format) {
    for (const auto& program : programs) {
        const std::string expected = facts_text(read(fixed(program), false));
        EXPECT_EQ(facts_text(read(free(program), true)), expected) << free(program);
        // Read from the fixed start, a directive on the first line sets
        // free format for the rest (the fixed rendering begins with a
        // comment line, so that lines agree).
        std::vector<line> with_comment = {{'*', "first"}};
        with_comment.insert(with_comment.end(), program.begin(), program.end());
        const std::string shifted = facts_text(read(fixed(with_comment), false));
        for (const char* directive : {"       >>SOURCE FORMAT IS FREE", "       >>SOURCE FREE",
                                      "      $SET SOURCEFORMAT\"FREE\"", "      $SET SOURCEFORMAT(FREE)"})
            EXPECT_EQ(facts_text(read(free(program, directive), false)), shifted) << directive;
    }
    // The facts are the program's, not empty.
    EXPECT_NE(facts_text(read(fixed(programs[1]), false)).find("xctl:NEXTPGM@13"), std::string::npos);
}

TEST(free_format, directives_switch_the_format_from_the_next_line_on) {
    struct row {
        const char* text;
        bool free_start;
        const char* performs;  // the PERFORM targets read, by line
    };
    const row rows[] = {
        // Free to fixed and back.
        {"PROCEDURE DIVISION.\nPERFORM A1\n>>SOURCE FORMAT IS FIXED\n           PERFORM A2\n"
         "      >>SOURCE FORMAT FREE\nPERFORM A3.\n",
         true, "A1@2 A2@4 A3@6"},
        // Indentation means nothing in free format; in fixed format a
        // line's first columns are the sequence area and indicator.
        {"PROCEDURE DIVISION.\nPERFORM A1\n       PERFORM A2.\n", true, "A1@2 A2@3"},
        {"       PROCEDURE DIVISION.\nPERFORM A1\n           PERFORM A2.\n", false, "A2@3"},
        // A directive that names no format changes nothing.
        {"PROCEDURE DIVISION.\n>>SOURCE FORMAT IS\nPERFORM A1.\n", true, "A1@3"},
        // "*>" first on a free line: a comment; "*" alone is text.
        {"PROCEDURE DIVISION.\n   *> PERFORM A1\nPERFORM A2 *> PERFORM A3\n.\n", true, "A2@3"},
    };
    for (const row& r : rows) {
        const auto f = read(r.text, r.free_start);
        ASSERT_EQ(f.programs.size(), 1u) << r.text;
        std::string performs;
        for (const auto& p : f.programs[0].performs)
            performs += (performs.empty() ? "" : " ") + p.first + "@" + std::to_string(p.where.line);
        EXPECT_EQ(performs, r.performs) << r.text;
    }
}

TEST(free_format, a_line_past_the_free_margin_is_cut_and_reported) {
    const std::string text = "PROGRAM-ID. P.\nPROCEDURE DIVISION.\nPERFORM A1" + std::string(245, ' ') + "PERFORM A2.\nPERFORM A3.\n";
    const auto f = read(text, true);
    ASSERT_EQ(f.programs.size(), 1u);
    ASSERT_EQ(f.programs[0].performs.size(), 2u);
    EXPECT_EQ(f.programs[0].performs[0].first, "A1");
    EXPECT_EQ(f.programs[0].performs[1].first, "A3");
    EXPECT_EQ(cobol_test::problems_text(f), "line-too-long@3:free_right_margin");
    // Up to the margin exactly is no problem.
    const auto g = read("PROGRAM-ID. P.\nPROCEDURE DIVISION.\nPERFORM A1" + std::string(245, ' ') + "\n", true);
    EXPECT_EQ(cobol_test::problems_text(g), "");
}

}  // namespace
