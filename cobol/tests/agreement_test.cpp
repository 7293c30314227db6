// must_agree on small sources: a plain program both readings read alike,
// then one change of it per reason, each named as the reason it is; and
// the projection of the plain program and of its variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cobol/agreement.h"
#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

using cobol::disagreement;

// The plain program, line by line from column 1.
std::vector<std::string> plain() {
    // The tests name these lines by their 1-based position: 5 is the COPY, 9 the first PERFORM, 11
    // the comment, 12 the header of A-SEC, 17 B-PARA. A line added or moved here shifts what their
    // changes replace, so the numbers in the cases have to move with it.
    return {
        "       IDENTIFICATION DIVISION.",
        "       PROGRAM-ID. DEMO.",
        "       DATA DIVISION.",
        "       WORKING-STORAGE SECTION.",
        "           COPY MEMA.",
        "       01  W-N PIC 9.",
        "       PROCEDURE DIVISION.",
        "       MAIN SECTION.",
        "           PERFORM A-SEC.",
        "           CALL 'SUB1'.",
        "      * A-SEC READS THE FILE",
        "       A-SEC SECTION.",
        "           PERFORM B-SEC.",
        "           PERFORM B-SEC UNTIL W-N > 1.",
        "           EXIT.",
        "       B-SEC SECTION.",
        "       B-PARA.",
        "           EXIT.",
    };
}

// The members a COPY can find: MEMA opens with a comment that serves as its title, UNTITLED has
// none, NESTS holds a COPY of its own and CODE holds a statement for the PROCEDURE DIVISION.
// NOWHERE, which one case copies, has to stay absent from this map.
const std::map<std::string, std::string> plain_members = {
    {"MEMA", "      * THE A RECORD\n       01  A-REC PIC X.\n"},
    {"UNTITLED", "       01  U-REC PIC X.\n"},
    {"NESTS", "       COPY MEMA.\n"},
    {"CODE", "           PERFORM B-SEC.\n"},
};

// Ends each line, the last one too, with end. With the default, a text that itself ends in a CR
// gives CR CR LF; splitting drops one CR and the other stays in the line, which is how the
// stray_byte case gets its byte.
std::string joined(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string out;
    for (const std::string& l : lines) out += l + end;
    return out;
}

struct read_result {
    disagreement reason;
    cobol::projected_tables tables;
};

// Reads the source once and gives the same bytes, format, facts and run to both must_agree and
// project, so the reason and the tables in a result describe one reading. A run is made afresh for
// each call, so no case sees another's state.
read_result read(const std::string& bytes, const cobol::format_settings& format = {}) {
    cobol_test::table_lookup lookup(plain_members);
    cobol::reading_run run(lookup, format, cobol::reading_limits{});
    const cobol::source_facts facts = cobol::read_source(run, "DEMO.CBL", bytes);
    return {cobol::must_agree(bytes, format, facts, run), cobol::project(bytes, format, facts, run)};
}

// The plain program with line `at` (1-based) replaced by `with` (several
// lines when it holds "\n"; none when empty).
std::string changed(size_t at, const std::string& with) {
    std::vector<std::string> lines = plain();
    std::vector<std::string> added;
    // An empty text adds no line, so the change is then a plain deletion. Otherwise the last piece
    // ends at with.size(), which puts start one past it and stops the loop: "A\nB" gives A from 0
    // to 1 and B from 2 to 3, then start is 4. A text ending in "\n" adds an empty line at its
    // end.
    for (size_t start = 0; !with.empty() && start <= with.size();) {
        size_t end = with.find('\n', start);
        if (end == std::string::npos) end = with.size();
        added.push_back(with.substr(start, end - start));
        start = end + 1;
    }
    // The line goes first, and the new ones take its place at the same index. For the last line,
    // 18, that index is the end of the shortened vector, where insert may still put them. The
    // value of at must lie between 1 and the number of lines.
    lines.erase(lines.begin() + static_cast<long>(at) - 1);
    lines.insert(lines.begin() + static_cast<long>(at) - 1, added.begin(), added.end());
    return joined(lines);
}

TEST(agreement, the_plain_program_qualifies_in_every_dialect) {
    for (const bool ibm : {false, true})
        for (const bool hit : {false, true}) {
            cobol::format_settings format;
            format.ibm_columns = ibm;
            // The two dialect flags are never set together, so the four rounds cover three
            // settings: default, hit, and ibm twice. Each is tried with CR LF and with LF alone.
            format.hit_columns = hit && !ibm;
            EXPECT_EQ(read(joined(plain()), format).reason, disagreement::none) << ibm << hit;
            EXPECT_EQ(read(joined(plain(), "\n"), format).reason, disagreement::none) << ibm << hit;
        }
}

TEST(agreement, each_difference_is_named) {
    const std::string long_name(32, 'L');
    // A literal that reaches column 72 and goes on in the next line.
    std::string continued = "           MOVE 'CONTINUED";
    // The opening text is 26 bytes, so 46 Z's fill it to column 72 and the literal has no blanks
    // at the margin. The next line has its hyphen in column 7 and reopens the literal with a quote
    // in column 12.
    continued += std::string(72 - continued.size(), 'Z') + "\n      -    'Y' TO W-N.";
    // Columns 73-80 numbered.
    const std::string numbered = "       01  W-N PIC 9." + std::string(51, ' ') + "00060000";
    const struct {
        size_t at;
        std::string with;
        disagreement reason;
    } cases[] = {
        // Forms both read alike.
        {9, "           PERFORM A-SEC", disagreement::none},
        {10, "           CALL 'SUB1' USING W-N.", disagreement::none},
        {17, "       B-PARA.\n           GO TO B-PARA.", disagreement::none},
        {9, "           PERFORM B-PARA.", disagreement::none},  // a paragraph that performs nothing
        {11, "      * A-SEC READS THE FILE\n      / ", disagreement::none},
        {10, continued, disagreement::none},
        {6, numbered, disagreement::past_margin},
        // The bytes and lines.
        {6, "       01  W-N PIC 9.\r", disagreement::stray_byte},
        {6, "       01  W-N PIC 9." + std::string(250, ' ') + "X", disagreement::long_line},
        {6, "       01\tW-N PIC 9.", disagreement::tab},
        {11, "      / A-SEC READS THE FILE", disagreement::slash_comment},
        {11, "      *@VERBATIM", disagreement::verbatim_mark},
        {6, "      $SET SOMETHING", disagreement::none},
        {13, "      $SET SOMETHING\n           PERFORM B-SEC.", disagreement::directive},
        {6, "      %01  W-N PIC 9.", disagreement::odd_indicator},
        {1, "       PROCESS NOSEQ\n       IDENTIFICATION DIVISION.", disagreement::none},
        // The program.
        {18, "           EXIT.\n       END PROGRAM DEMO.\n       IDENTIFICATION DIVISION.\n       PROGRAM-ID. TWO.",
         disagreement::programs},
        {5, "           COPY NESTS.", disagreement::nested_copy},
        {5, "           COPY 'MEMA'.", disagreement::copy_form},
        {5, "           COPY MEMA OF LIB.", disagreement::copy_form},
        {15, "           COPY CODE.", disagreement::copied_code},
        {6, "           REPLACE ==W-N== BY ==W-M==.\n       01  W-N PIC 9.", disagreement::replace},
        {8, "       DECLARATIVES.\n       D1 SECTION.\n           USE AFTER ERROR PROCEDURE ON INPUT.\n"
            "       END DECLARATIVES.\n       MAIN SECTION.",
         disagreement::declaratives},
        // Keywords and the words after them.
        {9, "           perform A-SEC.", disagreement::lower_case_keyword},
        {5, "           copy MEMA.", disagreement::lower_case_keyword},
        {12, "       A-SEC section.", disagreement::lower_case_keyword},
        {10, "           Perform With Test After Until W-N > 1 END-PERFORM.", disagreement::none},  // no fact
        {10, "           DISPLAY 'GO PERFORM IT'.", disagreement::keyword_in_literal},
        {10, "           MOVE W-N TO W-CALL W-N.", disagreement::none},
        {10, "           CALL'SUB1'.", disagreement::keyword_glued},
        {10, "           DISPLAY W-N.CALL 'SUB1'.", disagreement::none},  // one word to both
        {9, "           PERFORM A-SEC. PERFORM B-SEC.", disagreement::two_on_a_line},
        {9, "           PERFORM A-SEC. CALL 'SUB1'.", disagreement::two_on_a_line},
        {9, "           PERFORM A-SEC,", disagreement::word_read_differently},
        {1, "       ID DIVISION.", disagreement::division_header},
        {3, "        DATA DIVISION.", disagreement::division_header},
        {2, "       PROGRAM-ID.\n           DEMO.", disagreement::program_id},
        {2, "       PROGRAM-ID. 'DEMO'.", disagreement::program_id},
        {7, "       PROCEDURE DIVISION. DISPLAY 'X'.", disagreement::header_sentence},
        {12, "       A-SEC\n           SECTION.", disagreement::section_header},
        {9, "           PERFORM\n               A-SEC.", disagreement::target_next_line},
        {9, "           PERFORM W-N TIMES DISPLAY 'X' END-PERFORM.", disagreement::inline_perform},
        {9, "           PERFORM TEST AFTER UNTIL W-N > 1 DISPLAY 'X' END-PERFORM.", disagreement::inline_perform},
        {9, "           PERFORM A-SEC THRU B-SEC.", disagreement::perform_thru},
        {9, "           PERFORM B-PARA OF B-SEC.", disagreement::qualified_name},
        {18, "           PERFORM A-SEC.\n       C-PARA.\n           PERFORM B-PARA.", disagreement::perform_paragraph},
        {10, "           GO TO B-SEC.", disagreement::go_to_out_of_section},
        {10, "           GO TO B-PARA.", disagreement::go_to_out_of_section},
        {10, "           CALL W-N.", disagreement::call_identifier},
        {10, "           EXEC SQL CALL X END-EXEC.", disagreement::exec_block},
        {9, "           PERFORM " + long_name + ".", disagreement::long_name},
        {16, "       " + long_name + " SECTION.", disagreement::long_name},
        {10, "           CALL 'SUB1-ABCDEFGHIJKLMNOPQRSTUVW'.", disagreement::long_name},  // 29 bytes and quotes
        // Descriptions and titles.
        {13, "      * GATHERS TOTALS\n           PERFORM B-SEC.", disagreement::comment_after_header},
        {13, "      * ANOTHER LINE\n           PERFORM B-SEC.", disagreement::none},  // after one before it
        {17, "      * B TEXT\n       B-PARA.", disagreement::comment_after_header},
        {8, "      * MAIN TEXT\n       MAIN SECTION.\n       X-SEC SECTION.", disagreement::shared_comment},
        {8, "       MAIN SECTION.\n       X-SEC SECTION.", disagreement::none},
        {5, "      * WORKING DATA\n           COPY UNTITLED.", disagreement::untitled_after_comment},
        {5, "      * WORKING DATA\n           COPY NOWHERE.", disagreement::untitled_after_comment},
        {5, "      * WORKING DATA\n           COPY MEMA.", disagreement::none},
        {5, "           COPY UNTITLED.", disagreement::none},
    };
    // The names are compared instead of the enum values, so that a failure prints both reasons in
    // words, along with the line and the text put there.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(cobol::disagreement_name(read(changed(c.at, c.with)).reason)),
                  cobol::disagreement_name(c.reason))
            << "line " << c.at << ": " << c.with;
}

TEST(agreement, margins_depend_on_the_dialect) {
    // The entry is 21 bytes and 51 blanks bring it to 72, so the eight digits stand in columns
    // 73-80. The same bytes agree under the IBM count and disagree under hit.
    const std::string numbered = changed(6, "       01  W-N PIC 9." + std::string(51, ' ') + "00060000");
    cobol::format_settings ibm;
    ibm.ibm_columns = true;
    EXPECT_EQ(read(numbered, ibm).reason, disagreement::none);
    cobol::format_settings hit;
    hit.hit_columns = true;
    EXPECT_EQ(read(numbered, hit).reason, disagreement::past_margin);
    // Under the IBM count the shift into the pairs takes a column: the
    // cut after column 72 falls inside a pair, which vantrel halves and
    // the reading drops.
    std::string dbcs = "      *X";
    // The line begins with 8 bytes. Counted in bytes, 32 pairs would end exactly on column 72;
    // with one column for the shift, 31 pairs end on 71 and the 32nd would take 72 and 73. The X
    // matters: without it the pairs would end on the margin even with the shift.
    for (int k = 0; k < 33; ++k) dbcs += "\x82\xA0";
    EXPECT_EQ(read(changed(11, dbcs), ibm).reason, disagreement::past_margin);
}

TEST(agreement, the_projection_is_in_vantrel_s_terms) {
    const cobol::projected_tables t = read(joined(plain())).tables;
    EXPECT_EQ(t.program_name, "DEMO");
    ASSERT_EQ(t.entries.size(), 4u);
    // MAIN follows the header sentence: its statements are the root's.
    const std::vector<std::vector<std::string>> entries = {
        {"", "DEMO"}, {"DEMO", "A-SEC"}, {"DEMO", "['SUB1']"}, {"A-SEC", "B-SEC"}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(t.entries[i].caller, entries[i][0]) << i;
        EXPECT_EQ(t.entries[i].callee, entries[i][1]) << i;
    }
    // The root entry has an empty caller and the program as its callee; a CALL's callee keeps its
    // quotes and stands in brackets.
    EXPECT_EQ(t.entries[0].kind, cobol::projected_kind::root);
    EXPECT_EQ(t.entries[2].kind, cobol::projected_kind::call);
    // MAIN and B-SEC, which have no comment above them, are expected to give no row here.
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].name, "A-SEC");
    EXPECT_EQ(t.sections[0].desc, "READS THE FILE");  // the section's name before it dropped
    // The one COPY gives one part, titled with the comment inside the member, not with text from
    // the program.
    ASSERT_EQ(t.parts.size(), 1u);
    EXPECT_EQ(t.parts[0].member, "MEMA");
    EXPECT_EQ(t.parts[0].title, "[THE A RECORD]");
    EXPECT_TRUE(t.parts[0].found);
    EXPECT_EQ(t.data_sections, std::vector<std::string>{"WORKING-STORAGE"});

    // A statement before the first section: MAIN is a section of its own.
    const cobol::projected_tables s = read(changed(8, "           DISPLAY 'GO'.\n       MAIN SECTION.")).tables;
    // The count stays four: the entries at 1 and 2 change their caller from DEMO to MAIN, and MAIN
    // adds no entry of its own.
    ASSERT_EQ(s.entries.size(), 4u);
    EXPECT_EQ(s.entries[1].caller, "MAIN");
    EXPECT_EQ(s.entries[2].caller, "MAIN");
}

TEST(agreement, descriptions_keep_63_bytes_without_halving_a_pair) {
    std::string pairs = "      *";
    // 32 pairs are 64 bytes, so a cut at 63 would split the last one; 31 whole pairs leave 62. The
    // line is 71 bytes long, so the margin plays no part.
    for (int k = 0; k < 32; ++k) pairs += "\x82\xA0";
    const cobol::projected_tables t = read(changed(11, pairs)).tables;
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].desc.size(), 62u);
    // Single bytes can fill the limit exactly. The margin leaves 65 of the 70 letters, still more
    // than the 63 kept.
    const cobol::projected_tables a = read(changed(11, "      *" + std::string(70, 'A'))).tables;
    ASSERT_EQ(a.sections.size(), 1u);
    EXPECT_EQ(a.sections[0].desc, std::string(63, 'A'));
}

TEST(agreement, member_titles_by_vantrel_s_rule) {
    // The title is the first comment line that qualifies, put in brackets, even when code stands
    // before it. Lines of asterisks, slash comments, "*#" marks and SKIP1 are passed over, and a
    // member with no comment gives an empty title without brackets. In the last row the first
    // piece of 255 bytes holds 7 bytes up to the asterisk and so 248 T's.
    const struct {
        std::string bytes;
        bool hit;
        std::string title;
    } cases[] = {
        {"      * THE TITLE\r\n", false, "[THE TITLE]"},
        {"       01  A PIC X.\n      * AFTER CODE\n", false, "[AFTER CODE]"},
        {"      *****\n      * (TAG) KEPT WHOLE\n", false, "[(TAG) KEPT WHOLE]"},  // no tag dropped
        {"      / SLASH\n      * STAR\n", false, "[STAR]"},
        {"      *#MARK\n      * NEXT\n", false, "[NEXT]"},
        {"      * SKIP1\n      * REAL\n", false, "[REAL]"},
        {"      *XHIT TEXT\n", true, "[HIT TEXT]"},  // HIT text from column 9
        {"       01  A PIC X.\n", false, ""},
        {"      *" + std::string(300, 'T') + "\n", false, "[" + std::string(248, 'T') + "]"},  // 255-byte pieces
    };
    // member_title works on the member's bytes alone, so these cases need neither a program nor a
    // run.
    for (const auto& c : cases) EXPECT_EQ(cobol::member_title(c.bytes, c.hit), c.title) << c.bytes;
}

}  // namespace
