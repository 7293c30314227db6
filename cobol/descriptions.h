// A procedure's description: the text of the comment lines around its
// header, taken through the core's comment normaliser (text/comments.h)
// as vantrel's document takes them. The last comment before the header
// (since the code before it) describes it; without one, the first comment
// after the header before its first code line.
#pragma once

#include <string>
#include <string_view>

#include "cobol/source_lines.h"

namespace cobol {

// The comment line's text as the normaliser leaves it: framing cut off, a
// leading parenthesised tag dropped; "" when nothing is left or the line is
// a listing directive (SKIP1, EJECT, ...).
std::string comment_text(std::string_view line_text, bool hit_columns);

// The description of the header on line header_line (1-based) of lines.
std::string description_of(const file_lines& lines, int header_line, bool hit_columns);

}  // namespace cobol
