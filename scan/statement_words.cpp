#include "scan/statement_words.h"

#include <cstring>

#include "text/byte_lanes.h"
#include "text/bytes.h"
#include "text/line_reader.h"

static_assert(line_room >= statement_words_overread, "line buffers must carry the search's read-ahead");

namespace {

struct statement_word {
    const char* text;
    int length;
};

constexpr statement_word words[statement_word_count] = {
    {copy_word, keyword_length(copy_word)},
    {section_word, keyword_length(section_word)},
    {perform_word, keyword_length(perform_word)},
    {call_word, keyword_length(call_word)},
};
constexpr int shortest_word = keyword_length(copy_word);
static_assert(shortest_word == keyword_length(call_word) && shortest_word < keyword_length(section_word) &&
                  shortest_word < keyword_length(perform_word),
              "the pass stops where the shortest word no longer fits");

// Flags the positions where " CO", " CA", " SE" or " PE" begins, as every
// statement word does: few other words of a line begin so.
lane_flags word_starts(const unsigned char* at) {
    const byte_lanes b0 = load_lanes(at);
    const byte_lanes b1 = load_lanes(at + 1);
    const byte_lanes b2 = load_lanes(at + 2);
    const lane_flags c_words = (b1 == 'C') & ((b2 == 'O') | (b2 == 'A'));
    const lane_flags e_words = ((b1 == 'S') | (b1 == 'P')) & (b2 == 'E');
    return (b0 == ' ') & (c_words | e_words);
}

// The word whose first three bytes stand at a flagged position.
int word_at(const unsigned char* at) {
    if (at[1] == 'C') return at[2] == 'O' ? word_copy : word_call;
    return at[1] == 'S' ? word_section : word_perform;
}

// Compares the words at the flagged lanes of the positions from i on. Kept
// out of line: most lines have no flagged lane, and their search then needs
// no more than a few registers.
[[gnu::noinline]] void note_words(const unsigned char* line, int length, int i, lane_flags starts, int* at) {
    for (unsigned bits = lane_bits(starts); bits != 0; bits &= bits - 1) {
        const int p = i + __builtin_ctz(bits);
        const statement_word& candidate = words[word_at(line + p)];
        const int w = static_cast<int>(&candidate - words);
        // Positions come in ascending order: the first match counts.
        if (at[w] >= 0 || p + candidate.length > length) continue;
        if (std::memcmp(line + p, candidate.text, static_cast<size_t>(candidate.length)) == 0) at[w] = p;
    }
}

}  // namespace

void find_statement_words(const unsigned char* line, int length, int* at) {
    for (int w = 0; w < statement_word_count; ++w) at[w] = -1;
    for (int i = 0; i <= length - shortest_word; i += lane_count) {
        const lane_flags starts = word_starts(line + i);
        if (any_lane(starts)) note_words(line, length, i, starts, at);
    }
}
