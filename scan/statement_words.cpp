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

// Flags the positions where " CO", " CA", " SE" or " PE" begins, as every
// statement word does: few other words of a line begin so.
lane_flags word_starts(const unsigned char* at) {
    const byte_lanes b0 = load_lanes(at);
    const byte_lanes b1 = load_lanes(at + 1);
    const byte_lanes b2 = load_lanes(at + 2);
    return (b0 == ' ') & (((b1 == 'C') & ((b2 == 'O') | (b2 == 'A'))) | (((b1 == 'S') | (b1 == 'P')) & (b2 == 'E')));
}

// The flags as bits: lane j is bit j. Each half's high bits are gathered
// into its top byte by one multiplication.
unsigned lane_bits(lane_flags f) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    constexpr std::uint64_t gather = 0x0002040810204081u;
    std::uint64_t halves[2];
    std::memcpy(halves, &f, sizeof halves);
    unsigned low = static_cast<unsigned>(((halves[0] & high_bits) * gather) >> 56);
    unsigned high = static_cast<unsigned>(((halves[1] & high_bits) * gather) >> 56);
    return low | high << 8;
}

// Bit b of lane_bits stands for this lane: on a host that stores the low
// byte last, the gathered bits come in the other order within each half.
int lane_of_bit(int b) {
    constexpr bool low_byte_first = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    return low_byte_first ? b : (b & 8) + 7 - (b & 7);
}

bool any_lane(lane_flags f) {
    std::uint64_t halves[2];
    std::memcpy(halves, &f, sizeof halves);
    return (halves[0] | halves[1]) != 0;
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
        const int p = i + lane_of_bit(__builtin_ctz(bits));
        const statement_word& candidate = words[word_at(line + p)];
        const int w = static_cast<int>(&candidate - words);
        // The lowest position counts, whatever order the lanes come in.
        if ((at[w] >= 0 && at[w] < p) || p + candidate.length > length) continue;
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
