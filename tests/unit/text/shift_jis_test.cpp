/*
 * Checks which byte values open a double-byte character and how a bounded copy behaves when its
 * cut falls near one. The copy cases run from a table, each into a buffer prefilled with 0xEE, so
 * that returned length, copied bytes, terminator and untouched remainder can be checked
 * separately. The copy depends on the byte ranges tested first: a wrong range would move its cuts
 * too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/unit/byte_dump.h"
#include "text/shift_jis.h"

namespace {

TEST(is_lead_byte, range_edges_on_unsigned_bytes) {
    const struct {
        unsigned char byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x40, false}, {0x80, false}, {0x81, true},  {0x9F, true},
        {0xA0, false}, {0xA1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},
        {0xFD, false}, {0xFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_lead_byte(c.byte), c.lead) << escaped(&c.byte, 1);
}

struct cut_case {
    const char* name;
    std::string src;
    // Counts the terminator, so at most size - 1 bytes of text are kept: "ABCDEF" with 4 gives
    // "ABC".
    size_t size;
    std::string expected;
};

// Pairs have to be counted from the start. With six bytes of 0x81 and size 4, three bytes have
// room, the first two form a pair, and the third would be half of the next, so two remain.
TEST(copy_bounded, cut_never_leaves_half_a_character) {
    const cut_case cases[] = {
        {"fits", "ABC", 32, "ABC"},
        {"plain cut", "ABCDEF", 4, "ABC"},
        {"pair across the cut: the lead byte goes too", "AB" + hex("8A BF"), 4, "AB"},
        {"pair fits exactly", "A" + hex("8A BF") + "C", 4, "A" + hex("8A BF")},
        {"last kept byte is a partner in the lead range", "A" + hex("81 81") + "B", 4,
         "A" + hex("81 81")},
        {"pairs of lead-range bytes counted from the start", hex("81 81 81 81 81 81"), 4,
         hex("81 81")},
        {"lead byte whose partner is the terminator, nothing cut", "AB" + hex("81"), 4,
         "AB" + hex("81")},
        {"lead byte whose partner is the terminator, cut", "AB" + hex("81"), 3, "AB"},
        {"half-width katakana are single bytes", hex("A4 A1 A2 A3"), 3, hex("A4 A1")},
        {"name field: 31 bytes, pair across the cut", std::string(30, 'N') + hex("8A BF"), 32,
         std::string(30, 'N')},
        {"name field: pair ends at byte 31", std::string(29, 'N') + hex("8A BF") + "Z", 32,
         std::string(29, 'N') + hex("8A BF")},
        {"room for the terminator only", "X", 1, ""},
    };
    for (const cut_case& c : cases) {
        char dest[64];
        std::memset(dest, '\xEE', sizeof dest);
        const size_t n = copy_bounded(dest, c.size, c.src.c_str());
        // A returned length beyond the buffer yields an empty string here instead of a read past
        // dest.
        const std::string got(dest, n < sizeof dest ? n : 0);
        EXPECT_EQ(n, c.expected.size()) << c.name << ": src " << escaped(c.src);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << escaped(got) << " expected "
                                   << escaped(c.expected);
        EXPECT_EQ(dest[n], 0) << c.name;
        // The rest must still be 0xEE: the copy does not pad with zeros as strncpy does.
        for (size_t j = n + 1; j < sizeof dest; ++j)
            EXPECT_EQ(static_cast<unsigned char>(dest[j]), 0xEE) << c.name << ": byte " << j;
    }
}

// With size 0 there is no room even for the terminator, so the result is 0 and all four bytes
// stay.
TEST(copy_bounded, zero_size_writes_nothing) {
    char dest[4] = {'\xEE', '\xEE', '\xEE', '\xEE'};
    EXPECT_EQ(copy_bounded(dest, 0, "ABC"), 0u);
    for (char b : dest) EXPECT_EQ(static_cast<unsigned char>(b), 0xEE);
}

}  // namespace
