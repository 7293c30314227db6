/*
 * Checks the steps that turn raw bytes into classified COBOL lines: splitting into lines,
 * expanding tabs, cutting at the right margin and sorting each line by its indicator column. The
 * first three are called on their own with short byte strings, many of them holding double-byte
 * pairs, which no step may split. The last is tested through read_source_lines, which also
 * collects directives and diagnostics. A closing random test compares the IBM way of counting
 * columns with the implementation in text/line_reader.h.
 */
#include "cobol/source_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cobol/tests/fixtures.h"
#include "text/line_reader.h"
#include "text/shift_jis.h"

namespace {

using cobol::line_kind;

TEST(split_lines, crlf_and_lf_alike_and_1a_ends_the_file) {
    struct row {
        std::string bytes;
        std::vector<std::string> expected;
    };
    // The literal with \x1A is written in two pieces because a hex escape takes in every hex digit
    // after it, and the B would become part of the number. A final line end opens no further line:
    // "\n\n" gives two empty lines, not three.
    const row rows[] = {
        {"A\nB\n", {"A", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\rX\nB", {"A\rX", "B"}},   // a CR not before LF stays
        {"A\n\x1A" "B\n", {"A"}},
        {"", {}},
        {"\n\n", {"", ""}},
    };
    for (const row& r : rows) {
        std::vector<std::string> got;
        for (auto l : cobol::split_lines(r.bytes)) got.emplace_back(l);
        EXPECT_EQ(got, r.expected) << r.bytes;
    }
}

TEST(expand_tabs, stops_every_8_columns_and_keeps_pairs) {
    struct row {
        std::string in, out;
    };
    // A tab fills up to the next multiple of 8 and takes at least one column: after 7 characters
    // it is one space, after 8 it is eight. In the last row the pair takes 2 columns, so the
    // second tab adds 6 spaces.
    const row rows[] = {
        {"\tMOVE", "        MOVE"},
        {"AB\tC", "AB      C"},
        {"1234567\tX", "1234567 X"},
        {"12345678\tX", "12345678        X"},
        {"\x81\t\tX", "\x81\t      X"},  // the tab after a lead byte is its partner
    };
    for (const row& r : rows) EXPECT_EQ(cobol::expand_tabs(r.in), r.out) << r.in;
}

TEST(cut_at_margin, default_keeps_72_bytes_and_never_halves_a_pair) {
    const std::string seventy_two(72, 'A');
    EXPECT_EQ(cobol::cut_at_margin(seventy_two + "SEQ00001", false), seventy_two);
    EXPECT_EQ(cobol::cut_at_margin("SHORT", false), "SHORT");
    // The lead byte is in column 72 and its partner in 73, so both go and 71 bytes are left. One
    // column earlier, as in the next case, the pair fits exactly and only the B is cut.
    const std::string lead_at_72 = std::string(71, 'A') + "\x82\xA0" + "B";
    EXPECT_EQ(cobol::cut_at_margin(lead_at_72, false), std::string(71, 'A'));
    const std::string pair_ends_at_72 = std::string(70, 'A') + "\x82\xA0" + "B";
    EXPECT_EQ(cobol::cut_at_margin(pair_ends_at_72, false), std::string(70, 'A') + "\x82\xA0");
}

TEST(cut_at_margin, ibm_counts_the_shift_into_and_out_of_double_byte_text) {
    // 66 bytes, a pair (shift in + 2 columns = 69), shift out (70), then bytes:
    // two more fit (71, 72).
    const std::string line = std::string(66, 'A') + "\x82\xA0" + "XYZ";
    EXPECT_EQ(cobol::cut_at_margin(line, true), std::string(66, 'A') + "\x82\xA0" + "XY");
    // Without the shifts the same line is 66 + 2 + 3 = 71 bytes, so nothing is cut.
    EXPECT_EQ(cobol::cut_at_margin(line, false), std::string(66, 'A') + "\x82\xA0" + "XYZ");
    // A pair whose shift in takes column 71: the pair needs 72-73, dropped whole.
    const std::string late = std::string(70, 'A') + "\x82\xA0";
    EXPECT_EQ(cobol::cut_at_margin(late, true), std::string(70, 'A'));
    // Runs of pairs count one shift in for the run.
    const std::string run = std::string(60, 'A') + "\x82\xA0\x82\xA1\x82\xA2" + "B";
    // Counting a shift in and out for each pair would give 60 + 3 * 4 = 72 and push the B out to
    // column 73.
    EXPECT_EQ(cobol::cut_at_margin(run, true), run);  // 60 + 1 + 6 + 1 + 1 = 69 columns
}

TEST(read_source_lines, classifies_by_indicator) {
    struct row {
        const char* line;
        bool debug_lines;
        line_kind kind;
    };
    // The indicator is the character in column 7. A line of six characters or fewer has none and
    // is blank. The D line is a comment or code depending on debug_lines, in either case of the
    // letter. The tab in the last row has to be expanded first: taken raw, column 7 would hold the
    // A of the operand instead of a space.
    const row rows[] = {
        {"000100 MOVE A TO B.", false, line_kind::code},
        {"000100*COMMENT", false, line_kind::comment},
        {"000100/PAGE", false, line_kind::comment},
        {"000100DDISPLAY X.", false, line_kind::debug_comment},
        {"000100dDISPLAY X.", true, line_kind::code},
        {"000100-    \"REST\".", false, line_kind::continuation},
        {"000100", false, line_kind::blank},
        {"               ", false, line_kind::blank},
        {"       >>SOURCE FORMAT FIXED", false, line_kind::directive},
        {"      >>IF X", false, line_kind::directive},
        {"      $SET ANS85", false, line_kind::directive},
        {"       CBL LIB,APOST", false, line_kind::directive},
        {"PROCESS NOSEQ", false, line_kind::directive},
        {"\tMOVE A TO B.", false, line_kind::code},
    };
    for (const row& r : rows) {
        cobol::diagnostic_list diagnostics(10);
        cobol::format_settings format;
        format.debug_lines = r.debug_lines;
        const auto lines = cobol::read_source_lines(r.line, format, {}, 0, diagnostics);
        ASSERT_EQ(lines.lines.size(), 1u) << r.line;
        EXPECT_EQ(lines.lines[0].kind, r.kind) << r.line;
        EXPECT_TRUE(diagnostics.entries.empty()) << r.line;
    }
}

TEST(read_source_lines, directives_are_noted_and_process_only_before_code) {
    cobol::diagnostic_list diagnostics(10);
    const std::string text = cobol_test::lines({
        "       CBL APOST",
        "       IDENTIFICATION DIVISION.",
        "       PROCESS.",
        "       >>SOURCE FIXED",
        "000100XODD INDICATOR",
    });
    // The 3 is the file index given to the call; it must come back in where.file of the diagnostic
    // below.
    const auto lines = cobol::read_source_lines(text, {}, {}, 3, diagnostics);
    ASSERT_EQ(lines.directives.size(), 2u);
    EXPECT_EQ(lines.directives[0].line, 1);
    EXPECT_EQ(lines.directives[0].text, "CBL APOST");
    EXPECT_EQ(lines.directives[1].line, 4);
    EXPECT_EQ(lines.lines[2].kind, line_kind::code);  // a paragraph named PROCESS
    ASSERT_EQ(diagnostics.entries.size(), 1u);
    EXPECT_EQ(diagnostics.entries[0].kind, cobol::problem::unknown_indicator);
    EXPECT_EQ(diagnostics.entries[0].where.file, 3);
    EXPECT_EQ(diagnostics.entries[0].where.line, 5);
}

}  // namespace

namespace {

// The IBM count is the core's (text/line_reader.h), but for a pair that
// crosses column 72: the core keeps its first byte, the reading drops it.
TEST(cut_at_margin, ibm_count_agrees_with_the_core_rule_on_random_lines) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing line
    // turns up again on the next run.
    std::mt19937 random(72);
    for (int round = 0; round < 5000; ++round) {
        std::string line;
        // Lengths from 60 to 89 fall on both sides of the margin; a pair added last can make it
        // 90.
        const int length = 60 + static_cast<int>(random() % 30);
        while (static_cast<int>(line.size()) < length) {
            if (random() % 3 == 0) {
                line += static_cast<char>(0x82);
                line += static_cast<char>(0xA0 + random() % 16);
            } else {
                line += static_cast<char>('A' + random() % 26);
            }
        }
        // Zeroed so that the copied bytes end in a NUL, which the conversion back to a string
        // relies on. The buffer has to be larger than the longest line, 90 bytes.
        unsigned char core[line_buffer_size] = {};
        std::memcpy(core, line.data(), line.size());
        apply_ibm_columns(core);
        std::string expected(reinterpret_cast<const char*>(core));
        // A lone lead byte at the end: the core halved a pair there.
        size_t k = 0;
        while (k < expected.size()) k += is_lead_byte(static_cast<unsigned char>(expected[k])) ? 2 : 1;
        // Stepping by whole characters lands exactly on the end unless the last byte is a lead
        // byte without its partner. With 71 single bytes and one lead byte, k goes from 71 to 73,
        // past the size of 72, and that byte is removed.
        if (k > expected.size()) expected.pop_back();
        EXPECT_EQ(cobol::cut_at_margin(line, true), expected) << line;
    }
}

}  // namespace
