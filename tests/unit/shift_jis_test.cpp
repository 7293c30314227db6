#include <gtest/gtest.h>

#include <string>

#include "source_text/shift_jis.h"

namespace {

struct cut_case {
    std::string src;
    size_t size;
    std::string expected;
};

TEST(copy_bounded, never_keeps_half_a_character) {
    const cut_case cases[] = {
        {"ABC", 32, "ABC"},
        {"ABCDEF", 4, "ABC"},
        {"AB\x8A\xBF", 4, "AB"},          // the pair would not fit: lead byte goes too
        {"A\x8A\xBF" "C", 4, "A\x8A\xBF"},  // the pair fits exactly
        {"AB\x81", 4, "AB\x81"},          // lone lead byte at the end is kept
        {"\xA4\xA1\xA2\xA3", 3, "\xA4\xA1"},  // half-width katakana are single bytes
    };
    for (const cut_case& c : cases) {
        char dest[64];
        size_t n = copy_bounded(dest, c.size, c.src.c_str());
        EXPECT_EQ(std::string(dest), c.expected) << "src=" << c.src << " size=" << c.size;
        EXPECT_EQ(n, c.expected.size());
    }
}

}  // namespace
