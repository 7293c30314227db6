// The PROCEDURE DIVISION steps on their own: lines handed to
// procedure_steps as the scan hands them, the tables and the carried state
// checked afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "scan/procedure.h"
#include "scan/statement_words.h"
#include "tests/unit/byte_dump.h"
#include "tests/unit/run_pieces.h"

namespace {

using pair_list = std::vector<std::pair<std::string, std::string>>;

// A line of the PROCEDURE DIVISION ("*" in column 7: a comment, which here
// only becomes the pending comment and meets the describe rule).
void step(scanner& s, const std::string& text) {
    std::memset(s.line, 0, sizeof s.line);
    std::memcpy(s.line, text.data(), text.size());
    const int length = static_cast<int>(text.size());
    if (text.size() > 7 && text[6] == '*') {
        std::strcpy(s.pending_comment, text.c_str() + 7);
        describe_rule(s);
        return;
    }
    int words[statement_word_count];
    find_statement_words(s.line, length, words);
    procedure_steps(s, s.line, length, words);
}

struct procedure_case {
    const char* what;
    std::vector<std::string> lines;  // the PROCEDURE DIVISION header and what follows
    pair_list edges;                 // after the root
    pair_list sections;
    header_sentence header_after;
};

TEST(procedure_steps, sections_statements_and_the_header_sentence) {
    const procedure_case cases[] = {
        {"the first section after the header sentence is absorbed into the root",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "           PERFORM A.", "       A SECTION.",
          "           PERFORM B."},
         {{"PROG", "A"}, {"A", "B"}}, {}, header_passed},
        {"a header sentence over two lines",
         {"       PROCEDURE DIVISION", "           USING X", "           Y.", "       MAIN SECTION.",
          "           CALL 'SUB01'."},
         {{"PROG", "['SUB01']"}}, {}, header_passed},
        {"no PERFORM is taken inside the header sentence",
         {"       PROCEDURE DIVISION", "           USING PERFORM X", "           Y."}, {}, {}, header_ended},
        {"a statement before the first section ends the absorbing",
         {"       PROCEDURE DIVISION.", "           MOVE 1 TO X.", "       A SECTION.", "           PERFORM B."},
         {{"A", "B"}}, {},
         header_passed},
        {"inline PERFORMs make no entry",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "           PERFORM UNTIL X", "           PERFORM VARYING I",
          "           PERFORM WITH TEST AFTER", "           PERFORM P THRU Q."},
         {{"PROG", "P"}}, {}, header_passed},
        {"PERFORM and CALL on one line, in that order",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "           CALL X PERFORM Y."}, {{"PROG", "Y"}, {"PROG", "[X]"}}, {},
         header_passed},
        {"a long CALL word keeps its brackets within the field",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "           CALL " + std::string(40, 'C') + "."},
         {{"PROG", "[" + std::string(29, 'C') + "]"}}, {}, header_passed},
        {"the comment before a section header describes it",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "      *DOES A", "       A SECTION.", "           EXIT."}, {},
         {{"A", "DOES A"}}, header_passed},
        {"a statement between comment and header: no description",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "      *STALE", "           EXIT.", "       A SECTION."}, {}, {},
         header_passed},
        {"a G comment right after the header describes it too",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "      *BEFORE", "       A SECTION.", "      *G AFTER", "      *G AGAIN"}, {},
         {{"A", "BEFORE"}, {"A", "G AFTER"}}, header_passed},
        {"a G comment after a statement describes nothing",
         {"       PROCEDURE DIVISION.", "       MAIN SECTION.", "       A SECTION.", "           EXIT.", "      *G LATE"}, {}, {},
         header_passed},
    };
    for (const procedure_case& c : cases) {
        run_pieces run;
        scanner s = run.make_scanner();
        // As the PROCEDURE DIVISION header leaves it.
        s.division_state = division_procedure;
        std::strcpy(s.model.program_name, "PROG");
        std::strcpy(s.current_section, "PROG");
        set_root(*run.tables, "PROG");
        run.carried.header_state = header_open;
        for (const std::string& line : c.lines) step(s, line);
        pair_list edges;
        for (int i = 1; i < run.tables->perform_count; ++i)
            edges.emplace_back(run.tables->perform_table[i].caller, run.tables->perform_table[i].callee);
        EXPECT_EQ(edges, c.edges) << c.what;
        pair_list sections;
        for (int k = 0; k < run.tables->section_count; ++k)
            sections.emplace_back(run.tables->section_table[k].name, run.tables->section_table[k].desc);
        EXPECT_EQ(sections, c.sections) << c.what;
        EXPECT_EQ(run.carried.header_state, c.header_after) << c.what;
    }
}

// finish_procedure_line: the end of the header sentence, or the end of what
// the pending comment describes.
TEST(finish_procedure_line, ends_the_sentence_or_the_description) {
    run_pieces run;
    scanner s = run.make_scanner();
    run.carried.header_state = header_open;
    std::strcpy(s.pending_comment, "KEPT");
    finish_procedure_line(s, reinterpret_cast<const unsigned char*>("           USING X"), 18);
    EXPECT_EQ(run.carried.header_state, header_open);
    EXPECT_STREQ(s.pending_comment, "KEPT");  // inside the sentence nothing else changes
    finish_procedure_line(s, reinterpret_cast<const unsigned char*>("           Y."), 13);
    EXPECT_EQ(run.carried.header_state, header_ended);
    run.carried.describe_flag = true;
    finish_procedure_line(s, reinterpret_cast<const unsigned char*>("           EXIT"), 15);
    EXPECT_EQ(run.carried.header_state, header_passed);
    EXPECT_FALSE(run.carried.describe_flag);
    EXPECT_STREQ(s.pending_comment, "");
}

// With -M every item is announced by its debug line.
TEST(procedure_steps, debug_lines) {
    run_pieces run(true);
    scanner s = run.make_scanner();
    s.division_state = division_procedure;
    std::strcpy(s.current_section, "PROG");
    set_root(*run.tables, "PROG");
    for (const char* line : {"       MAIN SECTION.", "           PERFORM A.", "           PERFORM UNTIL X",
                             "           CALL 'S'.", "      *DESC", "       B SECTION.", "      *G MORE"})
        step(s, line);
    EXPECT_EQ(run.document_bytes(),
              "?SECTION=========>MAIN\r\n"
              "?PERFORM===( 1)==>MAIN,A\r\n"
              "?\x93\xE0PERFORM=======>MAIN,UNTIL\r\n"
              "?CALL============>MAIN,'S'\r\n"
              "?SECTION=========>B\r\n"
              "?SECTION_TABLE(0)==>B,DESC\r\n"
              "?SECTION-TABLE(1)==>B,G MORE\r\n")
        << escaped(run.document_bytes());
}

}  // namespace
