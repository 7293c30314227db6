// The page of one source or copy member: every line of the file as a row
// with an anchor (id=L<n>, n from 1), in UTF-8, one element a row as far as
// it can be (a page's load is mostly the making of its elements). The
// numbers are drawn by map.css from counters. In fixed format the sequence
// area (columns 1-6) and the indicator (7) are shaded by map.css as
// columns of the row, or stand in elements of their own where a character
// of them is not one column wide (class x); what stands after the right
// margin is in an element of its own. Comment lines are rows of class c,
// free-format rows of class f. Literals, keywords and free-format comments
// are found by a small lexer of one line at a time (not the faithful
// reading's) and listed in the row's data-m, which map.js paints. Words
// that the programs' facts name link to where they lead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cobol/source_lines.h"
#include "map/cp932.h"

namespace vmap {

// A word of a line that links: the first token of the line whose text is
// word (UTF-8; ASCII letters in any case; a literal by what its quotes
// hold) gets the link.
struct source_link {
    int line = 0;
    std::string word;
    std::string href;  // made by the site (safe_href is applied again)
};

struct source_page_input {
    std::string path;  // the file's path as the map named it, UTF-8, not escaped
    cobol::format_settings format;
    std::vector<source_link> links;  // in line order
    std::string unread;  // why the file could not be read again (no rows then), "" when it was
};

// The page's <pre> element of the file's bytes appended to out: its rows
// in blocks (<span class=b>), the width of the numbers in --w.
void append_source_rows(std::string& out, std::string_view bytes, const source_page_input& in,
                        const cp932_converter& c);

// Whether the rows mark word as a keyword (ASCII letters in any case): by
// the few keywords of its first letter; and the same by a binary search of
// the whole list, the plain form the test holds the lookup to.
bool is_source_keyword(std::string_view word);
bool is_source_keyword_by_search(std::string_view word);
// The words marked as keywords, in byte order.
std::vector<std::string_view> source_keywords();

// The whole page.
std::string source_page(std::string_view bytes, const source_page_input& in, const cp932_converter& c);

}  // namespace vmap
