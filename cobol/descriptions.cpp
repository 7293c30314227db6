/*
 * Finds the description of a procedure among the comment lines near its header. comment_text
 * cleans one line through the normaliser and returns "" for whatever cannot serve. description_of
 * walks up from the header, then down, and takes the first line that gives text, each walk ending
 * at a code or continuation line.
 */
#include "cobol/descriptions.h"

#include <algorithm>
#include <cstring>

#include "text/comments.h"
#include "text/line_reader.h"

namespace cobol {

namespace {

bool is_code(line_kind kind) { return kind == line_kind::code || kind == line_kind::continuation; }

}  // namespace

std::string comment_text(std::string_view line_text, bool hit_columns) {
    unsigned char line[line_buffer_size] = {};
    const size_t length = std::min(line_text.size(), static_cast<size_t>(line_text_max));
    std::memcpy(line, line_text.data(), length);
    int n = trim_trailing(line, static_cast<int>(length));
    if (n <= shortest_useful_length) return {};
    const unsigned char first = line[text_index];
    if (first == '#' || first == '@') return {};  // the document's own marks, never a description
    // The normaliser can leave less text than it was given, so n is checked again after each step
    // before line[text_index] is looked at.
    n = normalise_comment(line, n, hit_columns);
    if (n <= text_index) return {};
    if (line[text_index] == '(') {
        n = strip_paren_prefix(line, n, hit_columns);
        if (n <= text_index) return {};
    }
    if (is_listing_directive(line + text_index)) return {};
    return std::string(reinterpret_cast<const char*>(line + text_index));
}

std::string description_of(const file_lines& lines, int header_line, bool hit_columns) {
    const auto& all = lines.lines;
    // Lines are numbered from 1 in order, so line n is all[n - 1].
    const size_t at = static_cast<size_t>(header_line) - 1;
    if (header_line < 1 || at >= all.size()) return {};
    for (size_t k = at; k > 0; --k) {
        const source_line& l = all[k - 1];
        if (is_code(l.kind)) break;
        if (l.kind != line_kind::comment) continue;
        std::string text = comment_text(l.text, hit_columns);
        if (!text.empty()) return text;
    }
    for (size_t k = at + 1; k < all.size(); ++k) {
        const source_line& l = all[k];
        if (is_code(l.kind)) break;
        if (l.kind != line_kind::comment) continue;
        std::string text = comment_text(l.text, hit_columns);
        if (!text.empty()) return text;
    }
    return {};
}

}  // namespace cobol
