// find_words_in must give, for every pattern of the set, what find_text_in
// gives for that pattern alone: on random lines of the statement words'
// letters, blanks, lead bytes and near misses, and at the line's edges.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "source_text/keywords.h"
#include "source_text/line_reader.h"
#include "tests/unit/byte_dump.h"

namespace {

const char* const statement_words[] = {" COPY ", " SECTION", " PERFORM ", " CALL "};
constexpr int word_count = 4;

void expect_same_as_single_searches(const std::string& line) {
    word_set set;
    make_word_set(set, statement_words, word_count);
    unsigned char buf[line_buffer_size] = {};
    std::memcpy(buf, line.data(), line.size());
    int at[word_count];
    find_words_in(buf, static_cast<int>(line.size()), set, at);
    for (int k = 0; k < word_count; ++k) {
        int single = find_text_in(buf, static_cast<int>(line.size()), statement_words[k],
                                  static_cast<int>(std::strlen(statement_words[k])));
        ASSERT_EQ(at[k], single) << "pattern " << escaped(statement_words[k]) << " line " << escaped(line);
    }
}

TEST(find_words_in, agrees_with_single_searches_on_chosen_lines) {
    const std::string lines[] = {
        "",
        " ",
        " COPY",                                   // one byte short of the pattern
        " COPY ",                                  // the whole line
        "COPY  COPY ",                             // not at the start: no blank before it
        "000100     COPY MEMBER.",
        "000200 MAIN SECTION.",
        "000300     PERFORM SUB-1 PERFORM SUB-2.",  // the first of two
        "000400     CALL 'SUB' COPY X CALL Y.",
        "  CCOPY  SSECTION PPERFORM  CALL",         // near misses, the last one cut short
        " SECTION",                                // at index 0 and ending the line
        "\x81 COPY \x81 SECTION",                  // after a lead byte, as a plain search finds it
        std::string(240, ' ') + " PERFORM X",
    };
    for (const std::string& line : lines) expect_same_as_single_searches(line);
}

TEST(find_words_in, agrees_with_single_searches_on_random_lines) {
    const char* const pieces[] = {" ", " ", " ", "C", "S", "P", "COPY", "CALL", "SECTION",
                                  "PERFORM", " COPY ", " CALL ", "\x81", "\x83" "C", ".", "X"};
    std::mt19937 random(20260401u);
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        size_t want = random() % (line_text_max + 1);
        if (round % 3 == 0) want = random() % 16;
        while (line.size() < want) line += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        line.resize(want);
        expect_same_as_single_searches(line);
    }
}

}  // namespace
