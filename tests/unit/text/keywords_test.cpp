#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "text/keywords.h"
#include "text/line_reader.h"
#include "tests/unit/byte_dump.h"

namespace {

// The line in a heap buffer of exactly its length and terminator, so that a
// read past the terminator is caught by the sanitizer build.
std::unique_ptr<unsigned char[]> tight_line(const std::string& line) {
    std::unique_ptr<unsigned char[]> buf(new unsigned char[line.size() + 1]);
    std::memcpy(buf.get(), line.data(), line.size());
    buf[line.size()] = 0;
    return buf;
}

// The search as plainly stated: every start index in turn, lowest match.
int naive_find(const std::string& line, const std::string& pattern) {
    if (pattern.empty() || line.empty()) return -1;
    for (size_t i = 0; i < line.size(); ++i) {
        size_t j = 0;
        while (j < pattern.size() && i + j < line.size() && line[i + j] == pattern[j]) ++j;
        if (j == pattern.size()) return static_cast<int>(i);
    }
    return -1;
}

struct find_case {
    const char* name;
    std::string pattern;
    std::string line;
    int expected;
};

TEST(find_text, edge_cases) {
    const std::string blanks11(11, ' ');
    const find_case cases[] = {
        {"keyword with its blanks", " COPY ", blanks11 + "COPY CUSTMAST.", 10},
        {"case matters", " COPY ", blanks11 + "copy CUSTMAST.", -1},
        {"blank after the keyword is part of the pattern", " COPY ", blanks11 + "COPY", -1},
        {"restart after a partial match", "AAB", "AAAB", 1},
        {"match ends on the last byte", "BC", "ABC", 1},
        {"pattern runs past the line", "BCD", "ABC", -1},
        {"empty pattern", "", "ABC", -1},
        {"empty line", "ABC", "", -1},
        {"empty pattern and line", "", "", -1},
    };
    for (const find_case& c : cases) {
        auto line = tight_line(c.line);
        const std::string where = std::string(c.name) + ": pattern " + escaped(c.pattern) +
                                  " line " + escaped(c.line);
        EXPECT_EQ(find_text(line.get(), c.pattern.c_str()), c.expected) << where;
        EXPECT_EQ(find_text_in(line.get(), static_cast<int>(c.line.size()), c.pattern.c_str(),
                               static_cast<int>(c.pattern.size())),
                  c.expected)
            << "find_text_in, " << where;
    }
}

// The first-byte scan of find_text_in must give what the plain search gives,
// on lines full of blanks, lead bytes and near misses.
TEST(find_text, length_form_agrees_with_plain_search_on_random_lines) {
    const char alphabet[] = {' ', ' ', ' ', 'A', 'B', 'C', '.', '\x81', '\xA4'};
    std::mt19937 random(20260301u);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        size_t length = pick(line_text_max + 1);
        if (round % 4 == 0) length = pick(12);  // short lines: pattern longer than line
        for (size_t i = 0; i < length; ++i) line += alphabet[pick(sizeof alphabet)];

        std::string pattern;
        size_t pattern_length = 1 + pick(8);
        if (round % 2 == 0 && length > 0) {
            size_t from = pick(length);
            pattern = line.substr(from, pattern_length);
            if (round % 6 == 0) pattern.back() = alphabet[pick(sizeof alphabet)];
        } else {
            for (size_t i = 0; i < pattern_length; ++i) pattern += alphabet[pick(sizeof alphabet)];
        }
        if (round % 5 == 0) pattern = " " + pattern;

        auto buf = tight_line(line);
        const int expected = naive_find(line, pattern);
        ASSERT_EQ(find_text(buf.get(), pattern.c_str()), expected)
            << "pattern " << escaped(pattern) << " line " << escaped(line);
        ASSERT_EQ(find_text_in(buf.get(), static_cast<int>(line.size()), pattern.c_str(),
                               static_cast<int>(pattern.size())),
                  expected)
            << "find_text_in, pattern " << escaped(pattern) << " line " << escaped(line);
    }
}

struct word_case {
    const char* name;
    std::string line;
    int position;
    std::string expected;  // the stored bytes, before the terminating zero
};

TEST(extract_word, edge_cases) {
    const std::string copy_line = std::string(11, ' ') + "COPY CUSTMAST.";
    const word_case cases[] = {
        {"one trailing full stop dropped", copy_line, 16, "CUSTMAST"},
        {"only one full stop dropped", copy_line + ".", 16, "CUSTMAST."},
        {"leading blanks and full stops skipped, inner full stop kept", "  ..  ABC.DEF  X", 0,
         "ABC.DEF"},
        {"comma stored as A4", "A,B C", 0, hex("41 A4 42")},
        {"comma is not skipped and begins the word", " ,X", 0, hex("A4 58")},
        {"double-byte word", "  " + hex("8A BF 8E 9A") + " AB", 0, hex("8A BF 8E 9A")},
        {"blank after a lead byte is its partner", hex("20 20 E0 20 58"), 0, hex("E0 20 58")},
        // The terminating zero is the partner of a lead byte in the last position.
        {"lead byte last takes the terminator", hex("41 42 81"), 0, hex("41 42 81 00")},
        {"position at length", "ABC", 3, ""},
        {"position past length", "ABC", 5, ""},
        {"only blanks and full stops", " . .", 0, ""},
        {"half-width katakana are single bytes", hex("A4 A1 2C"), 0, hex("A4 A1 A4")},
        // A '.' that is the second byte of a pair belongs to that character.
        {"full stop as partner of a lead byte stays", "AB" + hex("81 2E"), 0, "AB" + hex("81 2E")},
    };
    for (const word_case& c : cases) {
        auto line = tight_line(c.line);
        unsigned char word[64];
        std::memset(word, 0xEE, sizeof word);
        const int n = extract_word(word, line.get(), static_cast<int>(c.line.size()), c.position);
        const std::string got(reinterpret_cast<const char*>(word), n < 0 ? 0 : static_cast<size_t>(n));
        EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.name << ": line " << escaped(c.line);
        EXPECT_EQ(got, c.expected) << c.name << ": line " << escaped(c.line) << " word "
                                   << escaped(got) << " expected " << escaped(c.expected);
        ASSERT_GE(n, 0) << c.name;
        EXPECT_EQ(word[n], 0) << c.name << ": word not terminated";
    }
}

// A line of the greatest length (255 bytes) whose last byte is a lead byte,
// in a buffer of the program's line buffer size and in one of exactly 256
// bytes: the partner is the terminator, and nothing past it is read.
TEST(line_bounds, keyword_routines_on_a_full_line_ending_in_a_lead_byte) {
    const std::string text = std::string(7, ' ') + std::string(247, 'B') + hex("81");
    ASSERT_EQ(text.size(), static_cast<size_t>(line_text_max));

    std::unique_ptr<unsigned char[]> program_buffer(new unsigned char[line_buffer_size]);
    std::memset(program_buffer.get(), 0, line_buffer_size);
    std::memcpy(program_buffer.get(), text.data(), text.size());
    auto exact_buffer = tight_line(text);

    for (const unsigned char* line : {program_buffer.get(), exact_buffer.get()}) {
        EXPECT_EQ(find_text(line, "\x81"), 254);
        EXPECT_EQ(find_text(line, "B\x81"), 253);
        EXPECT_EQ(find_text(line, "\x81" "B"), -1);
        EXPECT_EQ(find_text_in(line, line_text_max, "\x81", 1), 254);
        EXPECT_EQ(find_text_in(line, line_text_max, "B\x81", 2), 253);
        EXPECT_EQ(find_text_in(line, line_text_max, "\x81" "B", 2), -1);

        struct bound_word {
            int position;
            std::string expected;
        };
        const bound_word words[] = {
            {0, std::string(247, 'B') + hex("81 00")},
            {254, hex("81 00")},
        };
        for (const bound_word& w : words) {
            // Exactly the room the routine asks for: length - position + 2.
            const size_t room = static_cast<size_t>(line_text_max - w.position + 2);
            std::unique_ptr<unsigned char[]> word(new unsigned char[room]);
            const int n = extract_word(word.get(), line, line_text_max, w.position);
            ASSERT_EQ(n, static_cast<int>(w.expected.size())) << "position " << w.position;
            const std::string got(reinterpret_cast<const char*>(word.get()), static_cast<size_t>(n));
            EXPECT_EQ(got, w.expected) << "position " << w.position << " word " << escaped(got);
            EXPECT_EQ(word[static_cast<size_t>(n)], 0);
        }
    }
}

}  // namespace
