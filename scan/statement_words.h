// The statement words the scan looks for on every code line (" COPY ",
// " SECTION", " PERFORM ", " CALL "), found together in one pass.
#pragma once

enum { word_copy, word_section, word_perform, word_call, statement_word_count };

// The words with the blanks that make them whole words; the word after one
// begins keyword_length(...) bytes past where it stands.
constexpr char copy_word[] = " COPY ";
constexpr char section_word[] = " SECTION";
constexpr char perform_word[] = " PERFORM ";
constexpr char call_word[] = " CALL ";

// The pass reads sixteen positions at a time, up to this many bytes past
// the line's end: line buffers carry that room (see line_room).
constexpr int statement_words_overread = 18;

// at[w] receives the index of the first occurrence of word w in
// line[0, length), or -1: what find_pattern_in gives for each word.
void find_statement_words(const unsigned char* line, int length, int* at);
