// Keyword search and word extraction on one line buffer. Neither routine
// changes the line or reads past its terminating zero.
#pragma once

// Index of the first occurrence of pattern in line, or -1. A plain,
// case-sensitive byte search; empty pattern or line gives -1.
int find_text(const unsigned char* line, const char* pattern);

// The same for a line of known length (its string length) and a pattern of
// known length: what the scanner calls for every line.
int find_text_in(const unsigned char* line, int length, const char* pattern, int pattern_length);

// A few patterns to look for together, each a blank followed by a byte
// that is not a blank (" COPY ", " SECTION"). Made once by make_word_set.
constexpr int word_set_max = 8;
struct word_set {
    int count;
    const char* patterns[word_set_max];
    int lengths[word_set_max];
    unsigned char second_byte_of[256];  // bit k set: the second byte of pattern k
};

void make_word_set(word_set& set, const char* const patterns[], int count);

// The first index of each pattern of the set in the line, or -1: what
// find_text_in gives for each, found in one pass. Only the bytes that are
// the second byte of some pattern, after a blank, need a closer look.
void find_words_in(const unsigned char* line, int length, const word_set& set, int at[]);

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
