#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/unit/byte_dump.h"
#include "text/comments.h"
#include "text/line_reader.h"

namespace {

const std::string comment_prefix = "      *";  // sequence area and indicator
constexpr unsigned char untouched = 0xEE;       // what lies behind the terminator

// A comment line in a heap buffer of the program's line buffer size: the
// text from index 7, the terminator, and stale bytes behind it.
struct comment_line {
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[line_buffer_size]};
    int length = 0;

    explicit comment_line(const std::string& text) {
        const std::string line = comment_prefix + text;
        std::memset(bytes.get(), untouched, line_buffer_size);
        std::memcpy(bytes.get(), line.data(), line.size());
        length = static_cast<int>(line.size());
        bytes[static_cast<size_t>(length)] = 0;
    }
    std::string text(int end) const {
        return std::string(reinterpret_cast<const char*>(bytes.get()) + text_index,
                           end > text_index ? static_cast<size_t>(end - text_index) : 0);
    }
    std::string dump() const { return escaped(bytes.get(), static_cast<size_t>(line_buffer_size)); }
};

// The text is left at index 7 and followed by two zero bytes; the sequence
// area and the indicator are never changed.
void expect_cleaned(const char* what, const comment_line& line, int result, int expected_result,
                    const std::string& expected_text) {
    EXPECT_EQ(result, expected_result) << what << ": line " << line.dump();
    if (result < text_index || result + 1 >= line_buffer_size) return;
    EXPECT_EQ(line.text(result), expected_text)
        << what << ": text " << escaped(line.text(result)) << " expected " << escaped(expected_text);
    EXPECT_EQ(line.bytes[static_cast<size_t>(result)], 0) << what << ": line " << line.dump();
    EXPECT_EQ(line.bytes[static_cast<size_t>(result) + 1], 0) << what << ": line " << line.dump();
    EXPECT_EQ(std::memcmp(line.bytes.get(), comment_prefix.data(), comment_prefix.size()), 0)
        << what << ": line " << line.dump();
}

class comment_text : public testing::Test {
protected:
    bool hit = false;  // the HIT dialect's columns
};

struct normalise_case {
    const char* name;
    bool hit;
    std::string text;  // from column 8
    std::string expected;
    int result;
};

TEST_F(comment_text, normalise_comment_cuts_the_framing) {
    const std::string kokyaku = hex("8C DA 8B 71 83 7D 83 58 83 5E 8D 58 90 56");  // 顧客マスタ更新
    const std::string wide_stars = hex("81 96 81 96");                            // ＊＊
    const std::string wide_space = hex("81 40");                                  // 　
    const std::string wide_colon = hex("81 46");                                  // ：
    const std::string gaiyou = hex("8A 54 97 76");                                // 概要
    const normalise_case cases[] = {
        {"asterisk box", false, "*** TITLE ***", "TITLE", 12},
        {"hyphen rule", false, "----- Customer master update -----", "Customer master update", 29},
        {"full-width asterisks are text", false, wide_stars + " " + kokyaku + " " + wide_stars,
         wide_stars + " " + kokyaku + " " + wide_stars, 31},
        {"full-width spaces around", false, wide_space + kokyaku + wide_space, kokyaku, 21},
        {"leading full-width colon skipped, trailing kept", false,
         wide_colon + gaiyou + wide_colon, gaiyou + wide_colon, 13},
        {"comma stored as A4", false, "  A,B  ", hex("41 A4 42"), 10},
        {"framing only", false, "<<==>>//--**", "", 7},
        {"second byte in the lead range stops the backward pass", false, hex("8E 9A 20"),
         hex("8E 9A"), 9},
        {"blank after 81 is its partner", false, "AB" + hex("81 20 2D 2D"), "AB" + hex("81 20"),
         11},
        {"a lone @ is text", false, "ABC@", "ABC@", 11},
        {"framing inside the text stays", false, "A - B", "A - B", 12},
        {"HIT drops column 8", true, "XYZ", "YZ", 9},
        {"HIT keeps column 8 when it is @", true, "@XYZ", "@XYZ", 11},
        {"HIT drops an asterisk in column 8", true, "*XYZ", "XYZ", 10},
        {"HIT drops a blank in column 8", true, " XYZ", "XYZ", 10},
        {"HIT drops a lead byte in column 8 alone", true, hex("8C A9 8F 6F 82 B5"),  // 見出し
         hex("A9 8F 6F 82 B5"), 12},
    };
    for (const normalise_case& c : cases) {
        hit = c.hit;
        comment_line line(c.text);
        const int result = normalise_comment(line.bytes.get(), line.length, hit);
        expect_cleaned(c.name, line, result, c.result, c.expected);
    }
}

struct strip_case {
    const char* name;
    std::string text;  // a normalised text, from column 8
    std::string expected;
    int result;
};

TEST_F(comment_text, strip_paren_prefix_drops_the_tag) {
    const std::string kokyaku = hex("8C DA 8B 71 83 7D 83 58 83 5E 8D 58 90 56");  // 顧客マスタ更新
    const strip_case cases[] = {
        {"tag and blank", "(" + hex("92 8D") + ") " + kokyaku, kokyaku, 21},  // (注)
        {"full-width colon after the tag", "(1)" + hex("81 46 8A 54 97 76"), hex("8A 54 97 76"),
         11},
        {"blanks and colons after the tag", "(A) : B", "B", 8},
        {"hyphens are not skipped after the tag", "(A)  -X", "-X", 9},
        {"only the first ) ends the tag", "(A)) B", ") B", 10},
        {") as a partner does not end the tag", "(" + hex("81 29 29 20 58"), "X", 8},
        {"no closing parenthesis", "(ABC", "", 7},
        {"empty tag and nothing after it", "()", "", 7},
    };
    // With the text beginning "(" the HIT start index gives the same result.
    for (bool dialect : {false, true}) {
        hit = dialect;
        for (const strip_case& c : cases) {
            comment_line line(c.text);
            const int result = strip_paren_prefix(line.bytes.get(), line.length, hit);
            expect_cleaned((std::string(c.name) + (dialect ? " (HIT)" : "")).c_str(),
                           line, result, c.result, c.expected);
        }
    }
}

TEST(is_listing_directive, whole_text_exactly) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"SKIP1", true}, {"SKIP2", true}, {"SKIP3", true}, {"EJECT", true},
        {"SKIP4", false}, {"SKIP", false}, {"skip1", false}, {"EJECT.", false},
        {"SKIP1 X", false}, {" EJECT", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_listing_directive(reinterpret_cast<const unsigned char*>(c.text)), c.expected)
            << escaped(c.text);
    }
}

// A 255-byte comment line whose last byte is a lead byte, in a buffer of
// exactly the program's line buffer size: the terminator is taken as the
// partner and the two closing zero bytes land in the room behind it.
TEST_F(comment_text, full_line_ending_in_a_lead_byte_stays_in_bounds) {
    const size_t full_text = static_cast<size_t>(line_text_max) - comment_prefix.size();  // 248
    struct bound_case {
        const char* name;
        bool hit;
        bool strip;  // strip_paren_prefix on the result of normalise_comment
        std::string text;
        std::string expected;
        int result;
    };
    const bound_case cases[] = {
        {"normalise", false, false, std::string(full_text - 1, 'C') + hex("81"),
         std::string(full_text - 1, 'C') + hex("81 00"), 256},
        {"normalise under HIT", true, false, std::string(full_text - 1, 'C') + hex("81"),
         std::string(full_text - 2, 'C') + hex("81 00"), 255},
        {"normalise then strip", false, true, "(A) " + std::string(full_text - 5, 'D') + hex("81"),
         std::string(full_text - 5, 'D') + hex("81 00"), 252},
    };
    for (const bound_case& c : cases) {
        hit = c.hit;
        ASSERT_EQ(c.text.size(), full_text);
        comment_line line(c.text);
        ASSERT_EQ(line.length, line_text_max);
        const int normalised = normalise_comment(line.bytes.get(), line.length, hit);
        const int result = c.strip ? strip_paren_prefix(line.bytes.get(), normalised, hit) : normalised;
        expect_cleaned(c.name, line, result, c.result, c.expected);
        // Behind the terminator, nothing is written past the second closing
        // zero byte of the normaliser.
        for (int j = line_text_max + 1; j < line_buffer_size; ++j) {
            if (j < normalised + 2) continue;
            EXPECT_EQ(line.bytes[static_cast<size_t>(j)], untouched)
                << c.name << ": byte " << j << " written, line " << line.dump();
        }
    }

    // strip_paren_prefix on a full normalised line: a tag left open by a lead
    // byte in the last position, and a lead byte that begins the text there.
    hit = false;
    const strip_case strips[] = {
        {"open tag ending in a lead byte", "(" + std::string(full_text - 2, 'E') + hex("81"), "", 7},
        {"text of one lead byte at the end", "(A)" + std::string(full_text - 4, ' ') + hex("81"),
         hex("81"), 8},
    };
    for (const strip_case& c : strips) {
        comment_line line(c.text);
        ASSERT_EQ(line.length, line_text_max);
        const int result = strip_paren_prefix(line.bytes.get(), line.length, hit);
        expect_cleaned(c.name, line, result, c.result, c.expected);
        for (int j = line_text_max + 1; j < line_buffer_size; ++j)
            EXPECT_EQ(line.bytes[static_cast<size_t>(j)], untouched)
                << c.name << ": byte " << j << " written, line " << line.dump();
    }
}

}  // namespace
