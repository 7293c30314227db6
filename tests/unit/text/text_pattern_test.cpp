// find_pattern_in scans for a pattern's rarest byte instead of its first
// non-blank one; it must give what find_text_in gives: on chosen lines, at
// the line's edges and on random lines of the statement words' letters,
// blanks, lead bytes and near misses.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "text/keywords.h"
#include "text/line_reader.h"
#include "tests/unit/byte_dump.h"

namespace {

constexpr text_pattern patterns[] = {
    text_pattern_of(" COPY "),    text_pattern_of(" SECTION"), text_pattern_of(" PERFORM "),
    text_pattern_of(" CALL "),    text_pattern_of(" DIVISION"), text_pattern_of("PROGRAM-ID"),
    text_pattern_of("A"),         text_pattern_of("  "),        text_pattern_of("\x81" "C"),
};

// The anchors are where the rare bytes are: a wrong one only costs time,
// but these show that the table is used as meant.
TEST(text_pattern, anchor_is_the_rarest_byte) {
    EXPECT_EQ(patterns[0].anchor, 4);  // Y
    EXPECT_EQ(patterns[3].anchor, 3);  // L
    EXPECT_EQ(patterns[5].anchor, 3);  // G
    EXPECT_EQ(patterns[7].anchor, 0);  // all blanks: the first
    EXPECT_EQ(patterns[8].anchor, 0);  // a byte outside the table counts as rarest
}

void expect_same_as_find_text_in(const std::string& line) {
    unsigned char buf[line_buffer_size] = {};
    std::memcpy(buf, line.data(), line.size());
    for (const text_pattern& p : patterns) {
        ASSERT_EQ(find_pattern_in(buf, static_cast<int>(line.size()), p),
                  find_text_in(buf, static_cast<int>(line.size()), p.text, p.length))
            << "pattern " << escaped(p.text) << " line " << escaped(line);
    }
}

TEST(text_pattern, agrees_with_find_text_in_on_chosen_lines) {
    const std::string lines[] = {
        "",
        " ",
        " COPY",                                    // one byte short of the pattern
        " COPY ",                                   // the whole line
        "COPY  COPY ",
        "000100     COPY MEMBER.",
        "000200 MAIN SECTION.",
        "000300     PERFORM SUB-1 PERFORM SUB-2.",  // the first of two
        "000400     CALL 'SUB' COPY X CALL Y.",
        "  CCOPY  SSECTION PPERFORM  CALL",         // near misses, the last one cut short
        " SECTION",                                 // at index 0 and ending the line
        "\x81 COPY \x81 SECTION",
        "PROGRAM-IDPROGRAM-ID",
        std::string(240, ' ') + " PERFORM X",
    };
    for (const std::string& line : lines) expect_same_as_find_text_in(line);
}

TEST(text_pattern, agrees_with_find_text_in_on_random_lines) {
    const char* const pieces[] = {" ", " ", " ", "C", "S", "P", "Y", "L", "COPY", "CALL", "SECTION",
                                  "PERFORM", " COPY ", " CALL ", "\x81", ("\x83" "C"), ".", "A", "-ID"};
    std::mt19937 random(20260401u);
    for (int round = 0; round < 20000; ++round) {
        size_t want = random() % (line_text_max + 1);
        if (round % 3 == 0) want = random() % 16;
        const std::string line = random_line(random, pieces, want);
        expect_same_as_find_text_in(line);
    }
}

}  // namespace
