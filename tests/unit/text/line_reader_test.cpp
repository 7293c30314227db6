// trim_trailing and the IBM column rule, as tables of line bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "text/line_reader.h"
#include "text/shift_jis.h"
#include "tests/unit/byte_dump.h"

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A line buffer with a guard region behind it, so that a write past the
// buffer shows up as changed guard bytes even without a sanitizer.
struct guarded_line {
    // The text sits at the front and the guard follows it directly, both being byte arrays, so the
    // first byte written past the buffer lands in guard[0].
    unsigned char bytes[line_buffer_size];
    unsigned char guard[64];
};

// Fills buffer and guard with 0x5A, then puts the text and its terminating zero at the front.
// Bytes behind the terminator stay 0x5A, so a routine that runs past the zero meets filler and not
// more zeros. The length check leaves only this helper when it fails; the calling test goes on.
void load(guarded_line& g, const std::string& text) {
    ASSERT_LE(text.size(), static_cast<size_t>(line_text_max));
    std::memset(&g, 0x5A, sizeof g);
    std::memcpy(g.bytes, text.data(), text.size());
    g.bytes[text.size()] = 0;
}

// The value compared here must be the one load() fills with.
bool guard_intact(const guarded_line& g) {
    for (unsigned char c : g.guard)
        if (c != 0x5A) return false;
    return true;
}

struct trim_case {
    std::string line;
    int length;  // -1: the string length
    int expected_length;
    std::string expected;  // the bytes before the first zero afterwards
};

TEST(trim_trailing, removes_only_trailing_blanks_and_line_feeds) {
    const trim_case cases[] = {
        {"000100 MOVE A TO B.  \n", -1, 19, "000100 MOVE A TO B."},
        {"ABC \n \n", -1, 3, "ABC"},
        {"ABC\t", -1, 4, "ABC\t"},             // a tab ends the trimming
        {"ABC\t  ", -1, 4, "ABC\t"},
        {"ABC\r", -1, 4, "ABC\r"},             // so does a carriage return
        {"ABC\r\n", -1, 4, "ABC\r"},
        {"      ", -1, 0, ""},                 // every byte goes
        {"\n", -1, 0, ""},
        {"", 0, 0, ""},
        {"AB  CD", 4, 2, "AB"},                // only the given length is looked at
        {"AB\x82 ", -1, 3, "AB\x82"},          // bytes, not characters
        {"\x82\xA0\x82\xA0", -1, 4, "\x82\xA0\x82\xA0"},
        {"000100*", -1, 7, "000100*"},
    };
    for (const trim_case& c : cases) {
        guarded_line g;
        load(g, c.line);
        // A length of -1 stands for the whole line. The case "AB  CD" gives 4 instead, so the
        // trimming starts at the second blank and "CD" lies outside it.
        int length = c.length < 0 ? static_cast<int>(c.line.size()) : c.length;
        int got = trim_trailing(g.bytes, length);
        // Reads up to the first zero. For "AB  CD" with length 4 that is "AB", as the two blanks
        // have become zeros, while "CD" still stands behind them.
        std::string after(reinterpret_cast<const char*>(g.bytes));
        EXPECT_EQ(got, c.expected_length) << escaped(c.line);
        EXPECT_EQ(after, c.expected) << escaped(c.line) << " gave " << escaped(after);
        // Each trimmed byte must be zero, not just the first one: "ABC \n \n" has 7 bytes and
        // trims to 3, so indexes 3 to 6 are checked.
        for (int k = got; k < length; ++k) EXPECT_EQ(g.bytes[k], 0) << escaped(c.line) << " at " << k;
        // A second call changes nothing.
        EXPECT_EQ(trim_trailing(g.bytes, got), got) << escaped(c.line);
    }
}

// A length of zero or less comes back as it was given, and the blank at index 0 must survive,
// which shows that no byte before or at the start is touched.
TEST(trim_trailing, leaves_a_length_of_zero_or_less_alone) {
    unsigned char line[line_buffer_size] = " ";
    EXPECT_EQ(trim_trailing(line, 0), 0);
    EXPECT_EQ(trim_trailing(line, -1), -1);
    EXPECT_EQ(line[0], ' ');
}

struct ibm_case {
    const char* what;
    std::string line;
    std::string expected;
};

const std::string k3 = "\x8A\xBF\x8E\x9A\x82\xA0";  // three double-byte characters
const std::string kana = "\xB1\xB2\xB3";            // half-width katakana, single bytes

// The expected lengths come from counting one column for the marker before a double-byte run and
// one for the marker after it, cutting at 72, then taking the markers out. For the run in columns
// 8 to 13, 7 bytes, a marker, 6 bytes and a marker make 15, so 57 of the 'C's fit and 70 bytes
// remain.
TEST(apply_ibm_columns, cuts_after_column_72_counting_the_shifts) {
    const std::string cols80 = "000100 MOVE A TO B." + std::string(61, 'X');
    const std::string cols72 = std::string(72, 'Y');
    // Literals are split after some hex escapes, as in "\x1E" "CD", because C and D are hex digits
    // and would be taken into the escape. In the last case each pair with its 'A' grows from 3 to
    // 5 bytes when marked: 14 of them fill 70 columns, the next marker is the 71st and a lone lead
    // byte the 72nd.
    const ibm_case cases[] = {
        {"single-byte 80 columns lose the identification area",
         cols80 + "\n", cols80.substr(0, 72)},
        {"a line of exactly 72 bytes stays whole", cols72 + "\n", cols72},
        {"73 bytes lose the last", cols72 + "Z\n", cols72},
        {"a short line loses only its line feed", "000100 MOVE A TO B.\n", "000100 MOVE A TO B."},
        {"a line without line feed", "000100 STOP RUN.", "000100 STOP RUN."},
        {"empty", "", ""},
        {"a line feed alone", "\n", ""},
        {"half-width katakana are no run", std::string(70, 'A') + kana + "\n",
         std::string(70, 'A') + "\xB1\xB2"},
        {"a run in columns 8 to 13 costs two columns",
         "000100*" + k3 + std::string(67, 'C') + "\n", ("000100*" + k3 + std::string(67, 'C')).substr(0, 70)},
        {"a run at the very start gets its marker",
         "\x82\xA0" + std::string(78, 'B'), "\x82\xA0" + std::string(68, 'B')},
        {"a 0x1E already before a run is its marker",
         "ABCDEFG\x1E\x82\xA0" + std::string(70, 'X'), "ABCDEFG\x82\xA0" + std::string(61, 'X')},
        {"a 0x1F already after a run is its marker",
         "ABCDEFG\x82\xA0\x1F" + std::string(70, 'X'), "ABCDEFG\x82\xA0" + std::string(61, 'X')},
        {"0x1E and 0x1F elsewhere count and go",
         "AB\x1E" "CD\x1F" + std::string(75, 'E'), "ABCD" + std::string(66, 'E')},
        {"a lead byte at index 71 of the marked copy stays alone",
         std::string(70, 'X') + "\x82\xA0YY\n", std::string(70, 'X') + "\x82"},
        {"a run whose closing marker is the 72nd byte leaves no room after it",
         std::string(68, 'X') + "\x82\xA0" + "YYYY\n", std::string(68, 'X') + "\x82\xA0"},
        {"two runs cost four columns",
         std::string(10, 'A') + "\x82\xA0" + "B" + "\x82\xA1" + std::string(70, 'C'),
         std::string(10, 'A') + "\x82\xA0" + "B" + "\x82\xA1" + std::string(53, 'C')},
        {"a run that ends the line gets no closing marker", "ABC\x82\xA0\x82\xA1", "ABC\x82\xA0\x82\xA1"},
        {"a run before the line feed", "ABC\x82\xA0\n", "ABC\x82\xA0"},
        {"a lead byte last takes the terminator as partner", "ABC\x82", "ABC\x82"},
        {"a lead byte whose partner is 0x1F keeps it", "A\x82\x1F" "B", "A\x82\x1F" "B"},
        {"a lead byte whose partner is the line feed keeps it", "ABC\x82\n", "ABC\x82\n"},
        {"255 bytes of double-byte text",
         repeat("\x82\xA0", 127) + "\x82", repeat("\x82\xA0", 35) + "\x82"},
        {"255 bytes of alternating runs need more than the line buffer",
         repeat("\x82\xA0" "A", 85), repeat("\x82\xA0" "A", 14) + "\x82"},
    };
    for (const ibm_case& c : cases) {
        guarded_line g;
        load(g, c.line);
        // No length is passed, so the terminator written by load() is what ends the line.
        apply_ibm_columns(g.bytes);
        std::string got(reinterpret_cast<const char*>(g.bytes));
        EXPECT_EQ(got, c.expected) << c.what << "\n  line     " << escaped(c.line) << "\n  got      "
                                   << escaped(got) << "\n  expected " << escaped(c.expected);
        // Checked for every case because the marked form can be far longer than the line, 425
        // bytes for the 255 of the last one, and none of that growth may reach the guard.
        EXPECT_TRUE(guard_intact(g)) << c.what;
    }
}

// The rule written out step by step on unbounded strings: the marked copy,
// the cut, the unmarking.
std::string ibm_columns_model(const std::string& line) {
    // Held in a string that grows as needed, so the model has no buffer limit that could hide a
    // difference.
    std::string marked;
    bool in_run = false;
    // The step is left to the body: a pair moves i by two and any other byte by one, so a partner
    // is never examined as a character of its own.
    for (size_t i = 0; i < line.size();) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (is_lead_byte(c)) {
            // A run gets an opening marker only at its first pair, and not if the line already has
            // a 0x1E right before it. Testing i == 0 first keeps line[i - 1] within the string.
            if (!in_run && (i == 0 || line[i - 1] != '\x1E')) marked += '\x1E';
            marked += line[i];
            if (i + 1 == line.size()) break;  // the partner is the terminator
            marked += line[i + 1];
            i += 2;
            in_run = true;
            continue;
        }
        // This must come before the byte itself is copied, since the marker belongs between the
        // run and what follows. If that byte is a 0x1F it serves as the marker, and the copy below
        // adds it once.
        if (in_run && c != 0x1F) marked += '\x1F';
        if (c == '\n') break;
        marked += line[i];
        ++i;
        in_run = false;
    }
    // The size test is needed because resize() would pad a shorter copy with zero bytes, and those
    // would end up in the result.
    if (marked.size() > 72) marked.resize(72);
    std::string out;
    for (size_t i = 0; i < marked.size();) {
        unsigned char c = static_cast<unsigned char>(marked[i]);
        if (is_lead_byte(c)) {
            // Copying the pair whole keeps a partner of 0x1E or 0x1F, which the test below would
            // drop. If the cut left a lead byte last, substr gives that one byte and i steps past
            // the end, which ends the loop.
            out += marked.substr(i, 2);
            i += 2;
            continue;
        }
        // Markers added above and stray ones from the line go alike, though both kinds have
        // already counted towards the 72.
        if (c != 0x1E && c != 0x1F) out += marked[i];
        ++i;
    }
    return out;
}

TEST(apply_ibm_columns, agrees_with_the_rule_on_random_lines) {
    // The seed is fixed and the numbers are used directly, so every run tests the same 20000 lines
    // and a failure can be repeated.
    std::mt19937 random(20261220);
    // Holds both ends of each lead byte range (0x81 and 0x9F, 0xE0 and 0xFC) and their outer
    // neighbours 0x80, 0xA0, 0xDF and 0xFD, with the two marker values, so that runs, partners and
    // stray markers meet often.
    const unsigned char alphabet[] = {'A', ' ', '.', 0x81, 0x82, 0x9F, 0xE0, 0xFC, 0xA0,
                                      0xB1, 0xDF, 0xFD, 0x1E, 0x1F, 0x80, 0x40, '\n'};
    for (int round = 0; round < 20000; ++round) {
        int length = static_cast<int>(random() % (line_text_max + 1));
        std::string line;
        for (int i = 0; i < length; ++i) {
            unsigned char c = alphabet[random() % sizeof alphabet];
            if (c == '\n' && i + 1 != length) c = 'B';  // a read line holds its line feed last
            line += static_cast<char>(c);
        }
        guarded_line g;
        load(g, line);
        apply_ibm_columns(g.bytes);
        std::string got(reinterpret_cast<const char*>(g.bytes));
        std::string expected = ibm_columns_model(line);
        // ASSERT stops at the first line that differs, so that one is printed and the remaining
        // rounds are not.
        ASSERT_EQ(got, expected) << "line " << escaped(line);
        ASSERT_LE(got.size(), 72u);
        ASSERT_TRUE(guard_intact(g));
    }
}

}  // namespace
