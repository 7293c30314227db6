// find_statement_words looks for the four statement words sixteen positions
// at a time; for each word it must give what find_text_in gives, wherever
// the word stands against the lanes and the line's end, and it must stay
// within a line buffer of the program's size even for the longest line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "scan/statement_words.h"
#include "text/keywords.h"
#include "text/line_reader.h"
#include "tests/unit/byte_dump.h"

namespace {

const char* const word_texts[statement_word_count] = {" COPY ", " SECTION", " PERFORM ", " CALL "};

// The line in a heap buffer of exactly line_buffer_size bytes, so that a read
// beyond the room is caught by the address sanitizer. The bytes after the
// terminator are filled with filler, as a reused buffer holds old bytes.
void expect_same_as_find_text_in(const std::string& line, unsigned char filler = 0) {
    ASSERT_LE(line.size(), static_cast<size_t>(line_text_max));
    std::unique_ptr<unsigned char[]> buf(new unsigned char[line_buffer_size]);
    std::memset(buf.get(), filler, line_buffer_size);
    std::memcpy(buf.get(), line.data(), line.size());
    buf[line.size()] = 0;
    const int length = static_cast<int>(line.size());
    int at[statement_word_count];
    find_statement_words(buf.get(), length, at);
    for (int w = 0; w < statement_word_count; ++w) {
        const int word_length = static_cast<int>(std::strlen(word_texts[w]));
        ASSERT_EQ(at[w], find_text_in(buf.get(), length, word_texts[w], word_length))
            << "word " << escaped(word_texts[w]) << " line " << escaped(line);
    }
}

TEST(statement_words, agree_with_find_text_in_on_chosen_lines) {
    const std::string lines[] = {
        "",
        " COPY",                                     // one byte short
        " COPY ",                                    // the whole line
        "000100     COPY MEMBER.",
        "000200 MAIN SECTION.",
        "000300     PERFORM SUB-1 PERFORM SUB-2.",   // the first of two
        "000400     CALL 'SUB' COPY X CALL Y.",      // all but one, in any order
        " COPY  SECTION PERFORM  CALL ",             // all four
        " COPYCAT  CALLER  SECTIONS PERFORMED",      // prefixes: " SECTION" still stands
        " COP  SEC  PER  CAL  COMPUTE SET PIC",      // first four bytes, then a miss
        "  CCOPY  SSECTION PPERFORM  CALL",          // near misses, the last one cut short
        std::string(15, 'X') + " PERFORM A",         // across the first lane boundary
        std::string(16, 'X') + " CALL B",            // on it
        std::string(249, ' ') + " CALL",             // ends one byte short at the longest line
        std::string(246, '-') + " PERFORM",          // the same for a longer word
        std::string(247, 'A') + " SECTION",          // ends the longest line
        std::string(249, 'A') + " COPY ",
        "\x81 COPY \x83" "C SECTION",                // after double-byte characters
    };
    for (const std::string& line : lines) {
        expect_same_as_find_text_in(line);
        expect_same_as_find_text_in(line, ' ');  // old blanks behind the terminator
    }
}

// Old bytes after the terminator that would complete a word cut by the
// line's end must not count.
TEST(statement_words, bytes_after_the_terminator_do_not_count) {
    std::unique_ptr<unsigned char[]> buf(new unsigned char[line_buffer_size]);
    std::memset(buf.get(), 0, line_buffer_size);
    const char old[] = "000500     PERFORM LONG-NAME CALL X COPY Y.";
    std::memcpy(buf.get(), old, sizeof old);
    for (int length = 0; length <= static_cast<int>(sizeof old) - 1; ++length) {
        buf[length] = 0;
        int at[statement_word_count];
        find_statement_words(buf.get(), length, at);
        EXPECT_EQ(at[word_perform], length >= 19 ? 10 : -1) << length;
        EXPECT_EQ(at[word_call], length >= 34 ? 28 : -1) << length;
        EXPECT_EQ(at[word_copy], length >= 41 ? 35 : -1) << length;
        EXPECT_EQ(at[word_section], -1);
        buf[length] = static_cast<unsigned char>(old[length]);
    }
}

TEST(statement_words, agree_with_find_text_in_on_random_lines) {
    const char* const pieces[] = {" ", " ", " ", "C", "S", "P", "E", "O", "A", "COP", "CAL", "SEC", "PER",
                                  "COPY", "CALL", "SECTION", "PERFORM", " COPY ", " CALL ", "\x81", ".", "X"};
    std::mt19937 random(20261220u);
    for (int round = 0; round < 20000; ++round) {
        size_t want = random() % (line_text_max + 1);
        if (round % 3 == 0) want = random() % 40;
        const std::string line = random_line(random, pieces, want);
        expect_same_as_find_text_in(line, static_cast<unsigned char>(random()));
    }
}

}  // namespace
