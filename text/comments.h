// The comment text normaliser: cuts the framing (rules and boxes of
// asterisks, hyphens, equals signs, slashes, angle brackets, blanks, in
// single-byte or full-width form) off a comment line and a leading
// parenthesised tag off its text. Both work in place from index 7, leave two
// zero bytes after the text and return the index just past it (7: no text).
#pragma once

// line has room for length + 3 bytes (line_buffer_size); length > 7.
// hit_columns: the HIT dialect, whose text begins in column 9 unless
// column 8 holds "@".
int normalise_comment(unsigned char* line, int length, bool hit_columns);

// For a normalised text that begins with "(": drops the tag up to ")" and
// the blanks and colons after it.
int strip_paren_prefix(unsigned char* line, int length, bool hit_columns);

// True for the listing directives SKIP1, SKIP2, SKIP3 and EJECT, which are
// never a description or a title.
bool is_listing_directive(const unsigned char* text);
