// Where a word (or number, or operator) of a code line ends: at a blank, a
// quote, a parenthesis, a separating period, comma or semicolon, the "=="
// that closes pseudo-text, or "*>". A CP932 pair is passed whole.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/shift_jis.h"

namespace cobol {

// What a byte of a code line is to the tokenizer and the word scan: plain
// bytes go on a word wherever they stand; each other class has a rule.
enum class byte_class : unsigned char {
    plain, blank, quote, paren, period, comma, equals, star, lead,
};

constexpr std::array<byte_class, 256> make_byte_classes() {
    std::array<byte_class, 256> classes{};
    for (size_t b = 0; b < 256; ++b)
        classes[b] = is_lead_byte(static_cast<unsigned char>(b)) ? byte_class::lead : byte_class::plain;
    classes[' '] = byte_class::blank;
    classes['"'] = byte_class::quote;
    classes['\''] = byte_class::quote;
    classes['('] = byte_class::paren;
    classes[')'] = byte_class::paren;
    classes['.'] = byte_class::period;
    classes[','] = byte_class::comma;
    classes[';'] = byte_class::comma;
    classes['='] = byte_class::equals;
    classes['*'] = byte_class::star;
    return classes;
}

inline constexpr std::array<byte_class, 256> byte_classes = make_byte_classes();

inline byte_class class_of(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

// The index after the word that begins at s[start].
size_t word_end(std::string_view s, size_t start);

// The same, every byte tested in turn: the plain form the test holds the
// table-driven scan above to.
size_t word_end_by_bytes(std::string_view s, size_t start);

}  // namespace cobol
