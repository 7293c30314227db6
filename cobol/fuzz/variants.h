// The changes of a written program that must leave its facts as they are,
// each kept to what is valid COBOL: the relations the fuzz target checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cobol/fuzz/program_writer.h"

namespace cobol_fuzz {

// Choices of the changes, from a small generator seeded by the input, so
// that they need none of the bytes the program is written from.
struct choices {
    explicit choices(uint64_t seed) : state(seed | 1) {}
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Sequence numbers in columns 1-6, and bytes after column 72: each line
// padded with blanks to column 72 as the dialect counts columns (with
// ibm_columns a shift into or out of double-byte text takes a column),
// then up to 8 bytes that the margin cuts off (never ending in a lone lead
// byte: after double-byte text that ends in column 71 the count keeps one
// in column 72). Lines are kept.
std::string with_margins(const std::vector<written_line>& lines, bool ibm_columns, choices& c);

// The ASCII letters of every word switched to the other case; literals,
// comments, comment entries and double-byte pairs kept. Lines are kept.
std::string with_case_flipped(const std::vector<written_line>& lines);

// Lines of area B text broken at blanks between words (the rest going on
// at column 12), and some words and literals continued on a "-" line,
// their first part ending in column 72. Lines change.
std::string reflowed(const std::vector<written_line>& lines, choices& c);

// The lines in free format: each code line's text from column 8 on, its
// indentation changed, maybe a "*>" comment after it; comment lines as
// "*>" comments; a debugging line as code when debug_lines reads it so,
// else blank; comment entries blank (free format has none). With switch_back
// the first lines follow ">>SOURCE FORMAT IS FREE" (a fixed-format line)
// and the rest stay fixed after ">>SOURCE FIXED": two lines more; without,
// the reading is to start in free format, and lines are kept.
std::string free_rendered(const std::vector<written_line>& lines, bool debug_lines, bool switch_back, choices& c);

// Some lines of statements moved into a member (part_member_name) that a
// COPY in their place copies in; never a COPY or an EXEC block cut in two.
// The source, and the member's text ("" when no line could be moved).
// Lines, locations and COPYs change.
extern const char part_member_name[];
std::pair<std::string, std::string> with_part_copied(const std::vector<written_line>& lines, choices& c);

// CR before every LF that has none.
std::string with_cr_lf(std::string_view bytes);

}  // namespace cobol_fuzz
