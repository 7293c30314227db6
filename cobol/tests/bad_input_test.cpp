// Bad input never crashes or loops, and the bounds hold: random fixed-format
// lines made of the pieces that steer the reading, with members that copy
// each other.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "cobol/reading.h"
#include "cobol/tests/fixtures.h"

namespace {

// Opening marks stand here without their partners, so a drawn line often leaves a literal or
// pseudo-text open and the reading must find its own way out.
const char* const pieces[] = {
    "COPY", "REPLACE", "REPLACING", "==", "BY", ".", "\"", "'", "X\"", "PERFORM", "THRU", "GO", "TO", "CALL",
    "IDENTIFICATION", "DIVISION", "PROGRAM-ID", "END", "PROGRAM", "PROCEDURE", "SECTION", "DECLARATIVES",
    "EXEC", "END-EXEC", "A", "B", "M1", "M2", "*>", "(", ")", ":T:", "\x82", "\x82\xA0", "\t", "OFF", "ALSO",
    "AUTHOR", "LEADING", "TIMES", "UNTIL", "ENTRY", "DEPENDING",
};
// The blank fills three of nine places, so about a third of the lines are plain code. sizeof gives
// the count because an element is one byte.
const char indicators[] = {' ', ' ', ' ', '*', '-', 'D', '/', '$', 'x'};

std::string random_text(std::mt19937& random, int line_count) {
    std::string text;
    for (int l = 0; l < line_count; ++l) {
        // Six characters fill the sequence area and put the indicator in column 7.
        std::string line = "000000";
        line += indicators[random() % sizeof indicators];
        const int words = static_cast<int>(random() % 12);
        for (int w = 0; w < words; ++w) {
            // One time in four nothing separates two pieces, so END and PROGRAM can fuse into
            // ENDPROGRAM.
            line += (random() % 4 == 0) ? "" : " ";
            line += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        text += line;
        text += random() % 2 ? "\r\n" : "\n";
    }
    return text;
}

TEST(bad_input, random_sources_are_read_within_the_bounds) {
    // A fixed seed gives the same texts on each run. Adding or moving a draw changes what follows
    // it, and with it the totals checked at the end.
    std::mt19937 random(20261221);
    cobol::reading_limits limits;
    limits.max_expanded_tokens = 20000;
    limits.max_diagnostics = 50;
    limits.max_procedures = 100;
    limits.max_facts = 100;
    limits.max_programs = 20;
    size_t copies_read = 0, programs = 0, diagnostics = 0;
    for (int round = 0; round < 300; ++round) {
        cobol_test::table_lookup members({{"M1", random_text(random, 20)}, {"M2", random_text(random, 20)},
                                          {"A", "       COPY M1. COPY M2. COPY A.\n"}});
        // A new run and a new table per round keep the counts of asked members from adding up
        // across rounds.
        cobol::reading_run run(members, {}, limits);
        const auto f = cobol::read_source(run, "S", random_text(random, 200));
        EXPECT_LE(f.diagnostics.size(), limits.max_diagnostics);
        EXPECT_LE(f.programs.size(), limits.max_programs);
        for (const auto& p : f.programs) {
            EXPECT_LE(p.procedures.size(), limits.max_procedures);
            EXPECT_LE(p.performs.size(), limits.max_facts);
            EXPECT_LE(p.calls.size(), limits.max_facts);
        }
        for (const auto& c : f.copies) {
            // The extra one leaves room for a COPY that is recorded one level past the limit.
            EXPECT_LE(c.depth, limits.max_copy_depth + 1);
            if (c.outcome == cobol::copy_outcome::read) ++copies_read;
        }
        programs += f.programs.size();
        diagnostics += f.diagnostics.size();
        // Three names are in the table. The ten leave room for other pieces that happen to follow
        // COPY, and these too may be asked for once at most.
        EXPECT_LE(members.asked.size(), 3u + 10u);
        for (const auto& [name, times] : members.asked) EXPECT_EQ(times, 1) << name;
    }
    // The pieces reach the paths they are there for.
    EXPECT_GT(copies_read, 20u);
    EXPECT_GT(programs, 10u);
    EXPECT_GT(diagnostics, 300u);
}

TEST(bad_input, a_member_that_copies_itself_twice_per_level_is_not_followed_without_end) {
    // Each level copies the next twice: without the cycle rule 2^32 copies.
    cobol_test::table_lookup members(std::map<std::string, std::string>{{"A", "       COPY A. COPY A.\n"}});
    cobol::reading_run run(members, {}, {});
    const auto f = cobol::read_source(run, "S", "       COPY A.\n");
    // One fact is for the COPY in S, two for those inside A, which is still open when they are
    // met.
    ASSERT_EQ(f.copies.size(), 3u);
    EXPECT_EQ(f.copies[1].outcome, cobol::copy_outcome::cycle);
    EXPECT_EQ(f.copies[2].outcome, cobol::copy_outcome::cycle);
}

}  // namespace
