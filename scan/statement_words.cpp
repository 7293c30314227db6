#include "scan/statement_words.h"

#include <cstdint>
#include <cstring>

#include "host/text_input.h"
#include "source_text/line_reader.h"

static_assert(line_room >= statement_words_overread, "line buffers must carry the search's read-ahead");
static_assert(input_block_room >= statement_words_overread, "the block must carry the search's read-ahead");

namespace {

struct statement_word {
    const char* text;
    int length;
};

constexpr statement_word words[statement_word_count] = {
    {" COPY ", 6},
    {" SECTION", 8},
    {" PERFORM ", 9},
    {" CALL ", 6},
};
constexpr int shortest_word = 6;

// Sixteen positions of a line at a time, in the compiler's vector type:
// lane j of a load at i + b is the byte at i + j + b.
constexpr int lane_count = 16;
typedef unsigned char byte_lanes __attribute__((vector_size(lane_count)));
typedef signed char lane_flags __attribute__((vector_size(lane_count)));  // 0 or -1 each

byte_lanes load_lanes(const unsigned char* at) {
    byte_lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Flags the positions where " COP", " SEC", " PER" or " CAL" begins.
lane_flags word_starts(const unsigned char* at) {
    const byte_lanes b0 = load_lanes(at);
    const byte_lanes b1 = load_lanes(at + 1);
    const byte_lanes b2 = load_lanes(at + 2);
    const byte_lanes b3 = load_lanes(at + 3);
    const lane_flags c_words = (b1 == 'C') & (((b2 == 'O') & (b3 == 'P')) | ((b2 == 'A') & (b3 == 'L')));
    const lane_flags e_words = (b2 == 'E') & (((b1 == 'S') & (b3 == 'C')) | ((b1 == 'P') & (b3 == 'R')));
    return (b0 == ' ') & (c_words | e_words);
}

bool any_lane(lane_flags f) {
    std::uint64_t halves[2];
    std::memcpy(halves, &f, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

}  // namespace

void find_statement_words(const unsigned char* line, int length, int* at) {
    for (int w = 0; w < statement_word_count; ++w) at[w] = -1;
    int missing = statement_word_count;
    for (int i = 0; i <= length - shortest_word; i += lane_count) {
        const lane_flags starts = word_starts(line + i);
        if (!any_lane(starts)) continue;
        signed char flag[lane_count];
        std::memcpy(flag, &starts, sizeof flag);
        for (int j = 0; j < lane_count; ++j) {
            if (flag[j] == 0) continue;
            const int p = i + j;
            for (int w = 0; w < statement_word_count; ++w) {
                if (at[w] >= 0 || p + words[w].length > length) continue;
                if (std::memcmp(line + p, words[w].text, static_cast<size_t>(words[w].length)) != 0) continue;
                at[w] = p;
                if (--missing == 0) return;
            }
        }
    }
}
