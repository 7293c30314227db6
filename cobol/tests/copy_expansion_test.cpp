/*
 * Checks how COPY and REPLACE change a source's text, and how the facts of a full reading point
 * back to the copied members. The expansion tests send small sources through the stages one by
 * one, from lines to tokens to copied text to replaced text, and compare the result as one string.
 * The reading tests call the whole reading instead and look at procedures, calls and copies.
 * Members come from a table in memory, which also counts how often each is asked for. Limits are
 * passed in, so a test can lower one and watch the cut.
 */
#include "cobol/copy_expansion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

using cobol_test::lines;

// The expanded text of a source as words and literal values, marks as "#n".
std::string expanded(const std::string& source, const std::map<std::string, std::string>& members,
                     std::string* problems = nullptr, cobol::reading_limits limits = {}) {
    // The lookup is built anew for each call, so no member read for one row can serve the next.
    cobol_test::table_lookup lookup(members);
    cobol::reading_run run(lookup, {}, limits);
    cobol::diagnostic_list diagnostics(50);
    // The source gets its index first, and the same index goes to the later stages so that
    // positions name this file.
    const int file = run.file_index("SRC.CBL");
    // This local hides the fixture function of the same name for the rest of the helper.
    const auto lines = cobol::read_source_lines(source, {}, limits, file, diagnostics);
    // One store serves the tokenizer and both expansions, and it lives until the words below are
    // joined.
    cobol::text_store texts;
    const auto tokens = cobol::tokenize(lines, file, limits, diagnostics, texts);
    std::vector<cobol::copy_fact> copies;
    // COPY comes before REPLACE, so a REPLACE statement also acts on text that a member brought
    // in. Swapping the two steps would leave copied words unreplaced.
    const auto copied = cobol::expand_copies(run, tokens, file, copies, diagnostics, texts);
    const auto text = cobol::apply_replace_statements(copied, limits, diagnostics, texts);
    std::string out;
    for (const auto& t : text) {
        if (!out.empty()) out += ' ';
        // Marks and literals are written so that they cannot pass for plain words: the first mark
        // gives #0, and "LIT" gives 'LIT' whichever quote the source used.
        if (t.kind == cobol::token_kind::copy_mark) out += "#" + std::to_string(t.mark);
        else if (t.kind == cobol::token_kind::literal) out += "'" + std::string(t.value) + "'";
        else out += t.text;
    }
    // A problem becomes its kind as a number, its text and its line, with a space after it, as in
    // "5:NONE@1 ". The numbers follow the order of the enum, so reordering that changes the
    // expected strings below.
    if (problems != nullptr) {
        problems->clear();
        for (const auto& d : diagnostics.entries)
            *problems += std::to_string(static_cast<int>(d.kind)) + ":" + d.text + "@" + std::to_string(d.where.line) + " ";
    }
    return out;
}

TEST(expand_copies, members_replacing_and_replace) {
    struct row {
        std::string source;
        std::map<std::string, std::string> members;
        const char* expected;
    };
    // The rows differ in how an operand matches. :P: is replaced inside a word, so :P:-A becomes
    // WS-A, while the plain word X matches only as a whole and leaves XX alone. LEADING and
    // TRAILING change part of a word: AB-1 becomes XY-1, but a bare AB stays. Case does not matter
    // in a match, so "move a to b" is removed by the empty pseudo-text and its period remains.
    const row rows[] = {
        {"       COPY A.\n", {{"A", "       01 X PIC 9.\n"}}, "#0 01 X PIC 9 ."},
        {"       copy \"A\" SUPPRESS.\n", {{"A", "       01 X.\n"}}, "#0 01 X ."},
        {"       COPY A OF LIB1.\n", {{"LIB1/A", "       01 L.\n"}, {"A", "       01 X.\n"}}, "#0 01 L ."},
        {"       COPY A REPLACING ==:P:== BY ==WS== X BY Y.\n", {{"A", "       01 :P:-A. 01 X. 01 XX.\n"}},
         "#0 01 WS-A . 01 Y . 01 XX ."},
        {"       COPY A REPLACING ==(T)== BY ==DESC==.\n", {{"A", "       IF FLG-(T)-OK MOVE (T)C TO Z.\n"}},
         "#0 IF FLG-DESC-OK MOVE DESCC TO Z ."},
        {"       COPY A REPLACING LEADING ==AB== BY ==XY==\n           TRAILING ==-IN== BY ==-OUT==.\n",
         {{"A", "       01 AB-1. 01 C-IN. 01 AB.\n"}}, "#0 01 XY-1 . 01 C-OUT . 01 AB ."},
        {"       COPY A REPLACING \"LIT\" BY \"NEW\" ==MOVE A TO B== BY ====.\n",
         {{"A", "       DISPLAY \"LIT\". move a to b. MOVE A TO C.\n"}}, "#0 DISPLAY 'NEW' . . MOVE A TO C ."},
        // An identifier operand takes its qualifiers and subscripts with it.
        {"       COPY A REPLACING B IN C (1) BY D OF E (I + 1) X BY Y.\n",
         {{"A", "       MOVE B IN C (1) TO B X.\n"}}, "#0 MOVE D OF E ( I + 1 ) TO B Y ."},
        // Nested members; the outer REPLACING applies to the nested text too.
        {"       COPY A REPLACING ==Q== BY ==R==.\n", {{"A", "       01 Q.\n       COPY B.\n"}, {"B", "       05 Q-2 Q.\n"}},
         "#0 01 R . #1 05 Q-2 R ."},
        // REPLACE acts on what follows it, OFF ends it, ALSO stacks.
        {lines({"       MOVE A TO B.", "       REPLACE ==A== BY ==C==.", "       MOVE A TO B.",
                "       REPLACE ALSO ==B== BY ==D==.", "       MOVE A TO B.", "       REPLACE OFF.", "       MOVE A TO B."}),
         {}, "MOVE A TO B . MOVE C TO B . MOVE C TO D . MOVE A TO B ."},
        // COPY in a literal or a comment copies nothing.
        {"       DISPLAY \" COPY - NOT FOR DISTRIBUTION\".\n      *COPY A.\n", {{"A", "       X.\n"}},
         "DISPLAY ' COPY - NOT FOR DISTRIBUTION' ."},
    };
    // The source is printed with a failure because the rows share one expectation, and EXPECT lets
    // the later rows run.
    for (const row& r : rows) {
        std::string problems;
        EXPECT_EQ(expanded(r.source, r.members, &problems), r.expected) << r.source;
        EXPECT_EQ(problems, "") << r.source;
    }
}

TEST(expand_copies, cycles_depth_and_missing_members_are_reported_not_followed) {
    struct row {
        std::string source;
        std::map<std::string, std::string> members;
        const char* expected;
        const char* problems;
    };
    const row rows[] = {
        {"       COPY NONE.\n       01 Y.\n", {}, "#0 01 Y .", "5:NONE@1 "},
        {"       COPY A.\n", {{"A", "       01 X.\n       COPY A.\n"}}, "#0 01 X . #1", "6:A@2 "},
        {"       COPY A.\n", {{"A", "       COPY B.\n"}, {"B", "       01 B.\n       COPY A.\n"}}, "#0 #1 01 B . #2",
         "6:A@2 "},
        {"       COPY.\n", {}, "", "4:@1 "},
        {"       COPY A\n", {{"A", "       01 X.\n"}}, "#0 01 X .", "3:COPY@1 "},
    };
    for (const row& r : rows) {
        std::string problems;
        EXPECT_EQ(expanded(r.source, r.members, &problems), r.expected) << r.source;
        EXPECT_EQ(problems, r.problems) << r.source;
    }
}

TEST(expand_copies, the_named_depth_limit_stops_a_chain) {
    // M1 copies M2 ... M40 copies nothing: the chain stops at depth 32.
    std::map<std::string, std::string> members;
    for (int k = 1; k <= 40; ++k)
        members["M" + std::to_string(k)] = "       01 F" + std::to_string(k) + ".\n       COPY M" + std::to_string(k + 1) + ".\n";
    std::string problems;
    const std::string text = expanded("       COPY M1.\n", members, &problems);
    EXPECT_NE(text.find("F32 ."), std::string::npos);
    EXPECT_EQ(text.find("F33"), std::string::npos);
    EXPECT_EQ(problems, "7:M33@2 ");
}

TEST(read_source, a_member_is_asked_for_and_read_once_per_run_and_facts_name_its_file) {
    cobol_test::table_lookup lookup({{"PROCS", lines({"      * THE SHARED STEP", "       SHARED.",
                                                      "           CALL \"SUB\"."})}});
    cobol::reading_run run(lookup, {}, {});
    const std::string source = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.",
                                      "       PROCEDURE DIVISION.", "       MAIN.", "           PERFORM SHARED.",
                                      "           STOP RUN.", "       COPY PROCS."});
    // Both sources go through one run, so the second finds PROCS already read.
    const auto first = cobol::read_source(run, "ONE.CBL", source);
    const auto second = cobol::read_source(run, "TWO.CBL", source);
    EXPECT_EQ(lookup.asked["PROCS"], 1);
    EXPECT_EQ(run.reads(), 1u);
    for (const auto* f : {&first, &second}) {
        ASSERT_EQ(f->programs.size(), 1u);
        const auto& p = f->programs[0];
        ASSERT_EQ(p.procedures.size(), 2u);
        EXPECT_EQ(run.files.name(p.procedures[1].header.file), "PROCS.CPY");
        EXPECT_EQ(p.procedures[1].header.line, 2);
        EXPECT_EQ(p.procedures[1].description, "THE SHARED STEP");
        ASSERT_EQ(p.calls.size(), 1u);
        EXPECT_EQ(p.calls[0].where.line, 3);
        EXPECT_EQ(run.files.name(p.calls[0].where.file), "PROCS.CPY");
        ASSERT_EQ(p.copies.size(), 1u);
        // A program holds indexes into the source's list of copies, not the facts themselves.
        const auto& c = f->copies[static_cast<size_t>(p.copies[0])];
        EXPECT_EQ(c.member, "PROCS");
        EXPECT_EQ(c.outcome, cobol::copy_outcome::read);
        EXPECT_EQ(c.where.line, 7);
    }
    EXPECT_EQ(run.files.name(first.file), "ONE.CBL");
    EXPECT_EQ(run.files.name(second.file), "TWO.CBL");
}

TEST(read_source, copied_text_reads_on_as_if_written_in_place_and_copies_go_to_their_program) {
    cobol_test::table_lookup lookup({{"TARGET", "           B-PARA.\n"}, {"DATA1", "       01 X PIC X.\n"}});
    cobol::reading_run run(lookup, {}, {});
    // The COPY stands between PERFORM and its target. Its own period ends the COPY, and the period
    // inside the member ends the PERFORM.
    const std::string source = lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "       DATA DIVISION.",
                                      "       WORKING-STORAGE SECTION.", "       COPY DATA1.", "       PROCEDURE DIVISION.",
                                      "       MAIN.", "           PERFORM", "           COPY TARGET.",
                                      "           STOP RUN.", "       B-PARA.", "           EXIT.", "       END PROGRAM P.",
                                      "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. Q.", "       COPY DATA1."});
    const auto f = cobol::read_source(run, "S.CBL", source);
    ASSERT_EQ(f.programs.size(), 2u);
    const auto& p = f.programs[0];
    ASSERT_EQ(p.performs.size(), 1u);
    EXPECT_EQ(p.performs[0].first, "B-PARA");
    ASSERT_EQ(p.procedures.size(), 2u);  // the copied B-PARA is a target, not a header
    EXPECT_EQ(p.procedures[1].header.line, 11);
    // Copies are numbered through the whole source: DATA1 and TARGET are 0 and 1, and the second
    // COPY of DATA1, in program Q, is 2.
    EXPECT_EQ(p.copies, (std::vector<int>{0, 1}));
    EXPECT_EQ(f.programs[1].copies, std::vector<int>{2});
}

TEST(expand_copies, words_made_by_replacing_keep_the_byte_bound) {
    // As the tokenizer keeps a long word: its first max_token_bytes bytes.
    struct row {
        std::string source;
        std::map<std::string, std::string> members;
        const char* expected;
    };
    // With a bound of 12, LONGPREFIX-ABC has 14 bytes and is cut to LONGPREFIX-A, the same word
    // the second field makes uncut. In the nested row :T: grows to 9 bytes, then to 27, and 12
    // remain.
    const row rows[] = {
        {"       COPY A REPLACING ==:P:== BY ==LONGPREFIX==.\n", {{"A", "       01 :P:-ABC. 01 :P:-A.\n"}},
         "#0 01 LONGPREFIX-A . 01 LONGPREFIX-A ."},
        {"       COPY A REPLACING LEADING ==AB== BY ==XYZXYZXYZ==.\n", {{"A", "       01 AB-1234.\n"}},
         "#0 01 XYZXYZXYZ-12 ."},
        {lines({"       REPLACE ==(T)== BY ==DESCRIPTION==.", "       IF FLG-(T)-OK MOVE X TO Y."}), {},
         "IF FLG-DESCRIPT MOVE X TO Y ."},
        // Nested members each replacing the tag by three of it: the word stays at the bound.
        {"       COPY A REPLACING ==:T:== BY ==:T::T::T:==.\n",
         {{"A", "       COPY B REPLACING ==:T:== BY ==:T::T::T:==.\n"}, {"B", "       01 :T:.\n"}},
         "#0 #1 01 :T::T::T::T: ."},
    };
    cobol::reading_limits limits;
    limits.max_token_bytes = 12;
    for (const row& r : rows) {
        std::string problems;
        EXPECT_EQ(expanded(r.source, r.members, &problems, limits), r.expected) << r.source;
        // A word is cut without a diagnostic, so the text alone shows it.
        EXPECT_EQ(problems, "") << r.source;
    }
}

}  // namespace
