// Fixed-form lines: the line buffer layout, the trailing trim and the IBM
// column rule. Both work in place on a line buffer and its length.
#pragma once

// Columns of the fixed reference format, as byte indexes.
constexpr int indicator_index = 6;   // column 7
constexpr int text_index = 7;        // column 8, where the text area begins
constexpr int ibm_right_margin = 72; // the IBM rule cuts after column 72

// A line holds at most 255 bytes and its terminator. The comment normaliser
// writes up to two bytes past the terminator and the search for the
// statement words reads up to 18 past it, so every line buffer carries that
// room behind it.
constexpr int line_text_max = 255;
constexpr int line_room = 20;
constexpr int line_buffer_size = line_text_max + 1 + line_room;

// A line of this length or less holds nothing after the indicator.
constexpr int shortest_useful_length = 7;

// The string length of a line of got stored bytes: got itself unless a zero
// byte stands among them (may_hold_zero: the reader found one, or the line
// was changed since).
int string_length(const unsigned char* line, int got, bool may_hold_zero);

// Removes trailing blanks and line feeds; returns the new length.
int trim_trailing(unsigned char* line, int length);

// Counts each shift into and out of double-byte text as a column, cuts the
// line after column 72 and drops the shift marks again (IBM dialect).
void apply_ibm_columns(unsigned char* line);
