// Keyword search and word extraction on one line buffer. Neither routine
// changes the line or reads past its terminating zero.
#pragma once

// Index of the first occurrence of pattern in line, or -1. A plain,
// case-sensitive byte search; empty pattern or line gives -1.
int find_text(const unsigned char* line, const char* pattern);

// The same for a line of known length (its string length) and a pattern of
// known length.
int find_text_in(const unsigned char* line, int length, const char* pattern, int pattern_length);

// A pattern with the place of its rarest byte in COBOL text (blanks are
// the commonest, then digits 0-2, E, full stops and hyphens, ...): the
// search scans for that byte, so it stops at few places that are then
// compared whole. Made at compile time by text_pattern_of.
struct text_pattern {
    const char* text;
    int length;
    int anchor;
};

// How common a byte is in COBOL sources: 0 for the rarest (bytes not in
// the list, lower case among them), higher for commoner ones.
constexpr int commonness(char c) {
    const char order[] = "JZKYHBWQGX()VU98765DPFML3ASCNIORT4.-12E0 ";
    for (int i = 0; order[i] != 0; ++i)
        if (order[i] == c) return i + 1;
    return 0;
}

template <int size>
constexpr text_pattern text_pattern_of(const char (&text)[size]) {
    int anchor = 0;
    for (int i = 1; i < size - 1; ++i)
        if (commonness(text[i]) < commonness(text[anchor])) anchor = i;
    return text_pattern{text, size - 1, anchor};
}

// find_text_in for a prepared pattern: the same result.
int find_pattern_in(const unsigned char* line, int length, const text_pattern& pattern);

// Cuts the word that starts at or after position: leading blanks, line
// feeds and full stops are skipped, a blank or line feed ends it, one
// trailing full stop is dropped (not a '.' that is the partner of a lead
// byte), a single-byte ',' is stored as 0xA4 and a lead byte is stored with
// its partner, the terminator too when the lead byte is last. word must
// have room for length - position + 2 bytes. Returns the number of bytes
// stored.
int extract_word(unsigned char* word, const unsigned char* line, int length, int position);

// Byte that stands for a single-byte comma in names and comment texts.
constexpr unsigned char stored_comma = 0xA4;
