// Keyword search and word extraction on one line buffer. Neither routine
// changes the line or reads past its terminating zero.
#pragma once

// Index of the first occurrence of pattern in line, or -1. A plain,
// case-sensitive byte search; empty pattern or line gives -1.
int find_text(const unsigned char* line, const char* pattern);

// The same for a line of known length (its string length) and a pattern of
// known length: what the scanner calls for every line.
int find_text_in(const unsigned char* line, int length, const char* pattern, int pattern_length);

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
