/*
 * Checks how a source is divided into programs: where each begins and ends, how contained programs
 * nest, which attributes PROGRAM-ID gives them, and which diagnostics arise when the headers and
 * END PROGRAM lines do not fit together. Sources go through read or a run set up with its own
 * limits, and programs_of turns the resulting facts into one line of text to compare. Programs
 * stand in the order in which they begin, so a container comes before what it contains.
 */
#include "cobol/reading.h"

#include <gtest/gtest.h>

#include <string>

#include "cobol/tests/fixtures.h"

namespace {

using cobol_test::lines;

// The lookup and the run are made anew for each call, so no state passes from one source to the
// next. Both are gone when the caller looks at the facts, which therefore have to stand on their
// own.
cobol::source_facts read(const std::string& text, cobol::format_settings format = {}) {
    cobol_test::table_lookup members({});
    cobol::reading_run run(members, format, {});
    return cobol::read_source(run, "SRC.CBL", text);
}

// Programs as "name[attributes]@first-last", contained ones after ">".
std::string programs_of(const cobol::source_facts& f) {
    std::string out;
    for (const auto& p : f.programs) {
        if (!out.empty()) out += ' ';
        // One ">" for each level of nesting; the cast is needed because the string constructor
        // takes an unsigned count.
        out += std::string(static_cast<size_t>(p.depth), '>') + p.name;
        if (p.name_literal) out += "[L]";
        if (p.common) out += "[C]";
        if (p.initial) out += "[I]";
        if (p.recursive) out += "[R]";
        out += "@" + std::to_string(p.first.line) + "-" + std::to_string(p.last.line);
        // A "~" marks a program that no END PROGRAM line closed, whether the source ran out or an
        // outer program ended first.
        if (!p.ended) out += "~";
    }
    return out;
}

std::string problems_of(const cobol::source_facts& f) {
    std::string out;
    // The kind is printed as its number. The callers only compare the result with "", so the
    // numbers matter just for reading a failure.
    for (const auto& d : f.diagnostics) out += std::to_string(static_cast<int>(d.kind)) + "@" + std::to_string(d.where.line) + " ";
    return out;
}

TEST(read_programs, every_program_of_a_source) {
    struct row {
        std::string text;
        const char* expected;
    };
    const row rows[] = {
        {lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. ONE.", "       PROCEDURE DIVISION.",
                "           STOP RUN."}),
         "ONE@1-4~"},
        // The name on a later line, in lower case, as a literal.
        {lines({"       identification division.", "       program-id.", "           Two."}), "Two@1-3~"},
        {lines({"       ID DIVISION.", "       PROGRAM-ID. \"LIT-NAME\" IS COMMON INITIAL PROGRAM."}),
         "LIT-NAME[L][C][I]@1-2~"},
        {lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. R1 RECURSIVE."}), "R1[R]@1-2~"},
        // Consecutive programs.
        {lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. A.", "       END PROGRAM A.",
                "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. B.", "       END PROGRAM B."}),
         "A@1-3 B@4-6"},
        // A contained program, then the container goes on.
        {lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. OUTER.", "       PROCEDURE DIVISION.",
                "           CALL \"INNER\".", "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. INNER COMMON.",
                "       PROCEDURE DIVISION.", "           GOBACK.", "       END PROGRAM INNER.",
                "       END PROGRAM OUTER."}),
         "OUTER@1-10 >INNER[C]@5-9"},
        // Without the optional IDENTIFICATION DIVISION header.
        {lines({"       PROGRAM-ID. BARE.", "       PROCEDURE DIVISION.", "           STOP RUN."}), "BARE@1-3~"},
        // Nothing inside a literal or a comment begins a program.
        {lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. P.", "      *IDENTIFICATION DIVISION.",
                "           DISPLAY \"PROGRAM-ID. Q\"."}),
         "P@1-4~"},
    };
    for (const row& r : rows) {
        const auto f = read(r.text);
        EXPECT_EQ(programs_of(f), r.expected) << r.text;
        EXPECT_EQ(problems_of(f), "") << r.text;
    }
}

TEST(read_programs, end_program_that_does_not_match_is_a_diagnostic) {
    const auto missing = read(lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. OUTER.",
                                     "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. INNER.",
                                     "       PROCEDURE DIVISION.", "           GOBACK.",
                                     "       END PROGRAM OUTER."}));
    EXPECT_EQ(programs_of(missing), "OUTER@1-7 >INNER@3-6~");
    ASSERT_EQ(missing.diagnostics.size(), 1u);
    EXPECT_EQ(missing.diagnostics[0].kind, cobol::problem::missing_end_program);
    EXPECT_EQ(missing.diagnostics[0].where.line, 6);

    // The wrong name is reported, yet the line still closes A, hence 1-3 without a "~".
    const auto unmatched = read(lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. A.",
                                       "       END PROGRAM B."}));
    EXPECT_EQ(programs_of(unmatched), "A@1-3");
    ASSERT_EQ(unmatched.diagnostics.size(), 1u);
    EXPECT_EQ(unmatched.diagnostics[0].kind, cobol::problem::unmatched_end_program);

    // Here the source ends with two programs open but gives one diagnostic, since an outermost
    // program may be left open. A ends at 2, before B begins, as nothing of its own follows B.
    const auto open_inner = read(lines({"       IDENTIFICATION DIVISION.", "       PROGRAM-ID. A.",
                                        "       IDENTIFICATION DIVISION.", "       PROGRAM-ID. B."}));
    EXPECT_EQ(programs_of(open_inner), "A@1-2~ >B@3-4~");
    ASSERT_EQ(open_inner.diagnostics.size(), 1u);
    EXPECT_EQ(open_inner.diagnostics[0].kind, cobol::problem::missing_end_program);
}

TEST(read_programs, a_program_without_program_id_is_kept_and_reported) {
    const auto f = read(lines({"       IDENTIFICATION DIVISION.", "       PROCEDURE DIVISION.", "           STOP RUN."}));
    EXPECT_EQ(programs_of(f), "@1-3~");
    ASSERT_EQ(f.diagnostics.size(), 1u);
    EXPECT_EQ(f.diagnostics[0].kind, cobol::problem::missing_program_id);
    EXPECT_EQ(f.diagnostics[0].where.line, 1);
}

TEST(read_programs, the_program_bound_keeps_what_was_read) {
    cobol_test::table_lookup members({});
    cobol::reading_limits limits;
    limits.max_programs = 2;
    cobol::reading_run run(members, {}, limits);
    std::string text;
    for (const char* name : {"A", "B", "C", "D"})
        text += std::string("       PROGRAM-ID. ") + name + ".\n       END PROGRAM " + name + ".\n";
    const auto f = cobol::read_source(run, "S", text);
    EXPECT_EQ(programs_of(f), "A@1-2 B@3-4");
    ASSERT_FALSE(f.diagnostics.empty());
    EXPECT_EQ(f.diagnostics[0].kind, cobol::problem::limit_reached);
    EXPECT_EQ(f.diagnostics[0].where.line, 5);
}

}  // namespace
