/*
 * Rewrites a program held as written_line records into source text that differs in margins, case,
 * line breaks, format, COPY use or line ends. Each function that takes the records walks them in
 * order, lets flags such as reflow, flip and comment_entry decide what may be touched, and builds
 * a new string, leaving its input unchanged. Bytes are scanned left to right and double-byte pairs
 * stepped over whole, so a trail byte is never taken for a quote, blank or letter. The random
 * variants draw from one choices object passed by reference: each draw advances its state, so
 * adding, dropping or reordering a draw changes everything produced after it from the same seed.
 */
#include "cobol/fuzz/variants.h"

#include <cstddef>
#include <cstring>

namespace cobol_fuzz {

namespace {

constexpr size_t margin = 72;
constexpr size_t code_start = 7;       // column 8
constexpr size_t area_b_start = 11;    // column 12
// 72 - 11 = 61: a first part that ends in column 72 can hold at most 61 bytes before it would
// start left of column 12.
constexpr size_t longest_head = margin - area_b_start;
const std::string area_b_indent(area_b_start, ' ');
const std::string continuation_indent = "      -    ";

// A lead byte with nothing after it does not count as a pair, so callers can read s[i + 1]
// whenever this is true. The index i must be inside s.
bool lead_at(const std::string& s, size_t i) { return is_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size(); }
bool is_quote(char c) { return c == '"' || c == '\''; }

// Columns s takes, counted as the dialect counts them; in_run tells
// whether it ends in double-byte text.
size_t columns_of(const std::string& s, bool ibm_columns, bool& in_run) {
    // With ibm_columns, "A", one pair and "B" take 1 + (1 + 2) + (1 + 1) = 6 columns; without, 4.
    // A run still open at the end has its closing shift left uncounted, and in_run passes that on
    // to with_margins.
    size_t columns = 0;
    in_run = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool lead = lead_at(s, i);
        if (ibm_columns && lead != in_run) ++columns;
        in_run = lead;
        if (lead) {
            ++i;
            columns += 2;
        } else {
            ++columns;
        }
    }
    return columns;
}

// Any byte but the line's end, a CR (one before the LF is dropped, which
// could leave a lone lead byte last) and the end-of-file byte.
char junk_byte(uint32_t r) {
    const char c = static_cast<char>(r & 0xFF);
    return (c == '\n' || c == '\r' || c == 0x1A) ? '#' : c;
}

bool ends_in_lone_lead(const std::string& s) {
    bool lone = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Overwritten at each character, so only the last one decides. A final trail byte that
        // falls in the lead range is skipped with its pair and does not count.
        lone = is_lead(static_cast<unsigned char>(s[i])) && i + 1 == s.size();
        if (lead_at(s, i)) ++i;
    }
    return lone;
}

// The blank-separated pieces of area text, a literal (with its blanks)
// inside one piece.
std::vector<std::string> pieces_of(const std::string& area) {
    std::vector<std::string> pieces;
    std::string current;
    char quote = 0;
    for (size_t i = 0; i < area.size(); ++i) {
        const char c = area[i];
        if (quote == 0 && c == ' ') {
            if (!current.empty()) pieces.push_back(current);
            current.clear();
            continue;
        }
        if (lead_at(area, i)) {
            current += c;
            current += area[++i];
            continue;
        }
        // A doubled quote closes the literal and opens it again at the next byte, with no blank
        // between, so the literal stays in one piece. A quote never closed keeps the rest of the
        // area in its piece.
        if (quote != 0 && c == quote) quote = 0;
        else if (quote == 0 && is_quote(c)) quote = c;
        current += c;
    }
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

bool ascii_only(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool word_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Where a piece may be cut for a continuation line: after byte `cut`, the
// head all ASCII, at a character's end. 0: nowhere. A word (with maybe its
// period) is cut inside the word; a literal inside its characters, never
// between the quotes of a doubled one, one character at least on each side.
size_t cut_point(const std::string& piece, choices& c) {
    std::vector<size_t> cuts;
    if (is_quote(piece[0])) {
        const char quote = piece[0];
        size_t end = piece.size();
        if (piece.back() == '.') --end;
        if (end < 3 || piece[end - 1] != quote) return 0;
        // For "ab" with its quotes, end is 4 and the one cut is 2: the opening quote and a, then b
        // and the closing quote. A doubled quote advances i by 2, so no cut falls inside it.
        for (size_t i = 1; i + 1 < end;) {
            size_t width = lead_at(piece, i) ? 2 : 1;
            if (piece[i] == quote) width = 2;  // a doubled quote
            i += width;
            if (i + 1 < end) cuts.push_back(i);
        }
    } else {
        size_t end = piece.size();
        if (piece.back() == '.') --end;
        for (size_t i = 0; i < end; ++i) {
            if (lead_at(piece, i)) {
                ++i;
            } else if (!word_byte(piece[i])) {
                // A bracket, operator, comma or inner quote makes the whole piece uncuttable.
                return 0;
            }
            // For MOVE the cuts are 1, 2 and 3. With a final period end is one less, so the period
            // always stays with the last letter or digit in the second part.
            if (i + 1 < end) cuts.push_back(i + 1);
        }
    }
    std::vector<size_t> usable;
    for (size_t k : cuts)
        if (k <= longest_head && ascii_only(piece.substr(0, k))) usable.push_back(k);
    if (usable.empty()) return 0;
    return usable[static_cast<size_t>(c.below(static_cast<int>(usable.size())))];
}

void reflow_line(const std::string& text, choices& c, std::string& out) {
    // Everything before column 12 is dropped, the indicator included, so only lines with nothing
    // to keep there may be marked reflow.
    const std::vector<std::string> pieces = pieces_of(text.size() > area_b_start ? text.substr(area_b_start) : "");
    std::string current = area_b_indent;
    auto flush = [&]() {
        // The search starts at index 7, after the indicator, so a line with only its indent, or
        // only the "-", is not written.
        if (current.find_first_not_of(' ', 7) != std::string::npos) out += current + "\n";
    };
    for (size_t k = 0; k < pieces.size(); ++k) {
        const std::string& piece = pieces[k];
        const bool fresh = current.size() == area_b_start || current == continuation_indent;
        const size_t cut = c.below(4) == 0 ? cut_point(piece, c) : 0;
        if (cut != 0) {
            // The words gathered so far go out first, since the first part needs a line of its
            // own, pushed right to end in column 72: a cut of 3 gives 69 blanks and 3 bytes.
            flush();
            out += std::string(margin - cut, ' ') + piece.substr(0, cut) + "\n";
            if (c.below(4) == 0) out += "      *  between a line and its continuation\n";
            // A continued literal opens with its quote again. Its cut is at least 2, so the added
            // quote never makes the text longer than it was. Later pieces may join this line.
            current = continuation_indent + (is_quote(piece[0]) ? std::string(1, piece[0]) : "") + piece.substr(cut);
            continue;
        }
        if (!fresh && c.below(3) == 0) {
            flush();
            if (c.below(4) == 0) out += "\n";
            current = area_b_indent;
        }
        if (current.size() != area_b_start && current != continuation_indent) current += ' ';
        current += piece;
    }
    flush();
}

bool same_word(std::string piece, const char* upper) {
    // Takes off one period only, from its own copy of the piece; upper must already be in capitals
    // for the comparison to match.
    if (!piece.empty() && piece.back() == '.') piece.pop_back();
    if (piece.size() != std::strlen(upper)) return false;
    for (size_t i = 0; i < piece.size(); ++i) {
        const char ch = piece[i] >= 'a' && piece[i] <= 'z' ? static_cast<char>(piece[i] - 'a' + 'A') : piece[i];
        if (ch != upper[i]) return false;
    }
    return true;
}

// Per line, and once more for the end: whether a COPY statement or an EXEC
// block is open where the line begins (a COPY put there would be in it).
std::vector<bool> open_before(const std::vector<written_line>& lines) {
    std::vector<bool> open;
    bool in_copy = false;
    bool in_exec = false;
    for (const written_line& l : lines) {
        open.push_back(in_copy || in_exec);
        // Lines that are short, are comment entries or have a nonblank indicator leave both states
        // as they were, so a comment inside an open COPY does not close it.
        if (l.text.size() <= code_start || l.text[code_start - 1] != ' ' || l.comment_entry) continue;
        for (const std::string& piece : pieces_of(l.text.substr(code_start))) {
            // A COPY ends at a piece whose last byte is a period, an EXEC block only at END-EXEC,
            // so periods inside the block do not close it.
            if (in_copy) in_copy = piece.back() != '.';
            else if (in_exec) in_exec = !same_word(piece, "END-EXEC");
            else if (same_word(piece, "EXEC")) in_exec = true;
            else if (same_word(piece, "COPY")) in_copy = piece.back() != '.';
        }
    }
    // This extra entry lets with_part_copied read open[end] when end equals lines.size().
    open.push_back(in_copy || in_exec);
    return open;
}

}  // namespace

const char part_member_name[] = "PARTM";

std::pair<std::string, std::string> with_part_copied(const std::vector<written_line>& lines, choices& c) {
    const std::vector<bool> open = open_before(lines);
    std::vector<size_t> starts;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].reflow && !open[k]) starts.push_back(k);
    std::string source;
    std::string member;
    if (starts.empty()) return {joined(lines), member};
    const size_t begin = starts[static_cast<size_t>(c.below(static_cast<int>(starts.size())))];
    size_t end = begin + 1;
    const size_t longest = 1 + static_cast<size_t>(c.below(6));
    while (end < lines.size() && end - begin < longest && lines[end].reflow) ++end;
    while (end > begin && open[end]) --end;
    if (end == begin) return {joined(lines), member};
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k < begin || k >= end) source += lines[k].text + "\n";
        else member += lines[k].text + "\n";
        if (k == begin) source += area_b_indent + "COPY " + part_member_name + ".\n";
    }
    return {source, member};
}

std::string with_margins(const std::vector<written_line>& lines, bool ibm_columns, choices& c) {
    std::string out;
    int number = 0;
    for (const written_line& l : lines) {
        number += 10;
        // The first line gets 100010, the next 100020. Each text needs at least six bytes, as
        // substr(6) throws on a shorter one.
        std::string text = std::to_string(100000 + number).substr(0, 6) + l.text.substr(6);
        bool in_run = false;
        size_t columns = columns_of(text, ibm_columns, in_run);
        // Blanks up to column 72: after double-byte text a blank may take
        // a shift column too.
        while (columns + 1 + ((ibm_columns && in_run) ? 1 : 0) <= margin) {
            // After double-byte text under ibm_columns the first blank costs 2: from column 70 it
            // fills up to 72, from 71 it no longer fits and the line stays at 71.
            columns += 1 + ((ibm_columns && in_run) ? 1 : 0);
            in_run = false;
            text += ' ';
        }
        std::string junk;
        const int count = c.below(9);
        for (int i = 0; i < count; ++i) junk += junk_byte(c.next());
        // A lead byte that ends a line takes one column and no shift after
        // double-byte text (the core's count): in column 72 it would stay.
        if (ends_in_lone_lead(junk)) junk += 'A';
        out += text + junk + "\n";
    }
    return out;
}

std::string with_case_flipped(const std::vector<written_line>& lines) {
    std::string out;
    for (const written_line& l : lines) {
        std::string text = l.text;
        if (l.flip) {
            char quote = 0;
            // Letters are replaced in place, so lengths and columns hold. The quote state starts
            // anew on each line, so a literal is not followed from one line to the next.
            for (size_t i = code_start; i < text.size(); ++i) {
                const char ch = text[i];
                if (lead_at(text, i)) {
                    ++i;
                } else if (quote != 0) {
                    if (ch == quote) quote = 0;
                } else if (is_quote(ch)) {
                    quote = ch;
                } else if (ch >= 'a' && ch <= 'z') {
                    text[i] = static_cast<char>(ch - 'a' + 'A');
                } else if (ch >= 'A' && ch <= 'Z') {
                    text[i] = static_cast<char>(ch - 'A' + 'a');
                }
            }
        }
        out += text + "\n";
    }
    return out;
}

std::string reflowed(const std::vector<written_line>& lines, choices& c) {
    std::string out;
    for (const written_line& l : lines) {
        if (l.reflow) {
            reflow_line(l.text, c, out);
        } else {
            out += l.text + "\n";
        }
    }
    return out;
}

std::string free_rendered(const std::vector<written_line>& lines, bool debug_lines, bool switch_back, choices& c) {
    std::string out;
    // A draw of 0 puts every line after the switch back to fixed, lines.size() keeps them all
    // free. Without switch_back nothing is drawn.
    size_t free_count = switch_back ? static_cast<size_t>(c.below(static_cast<int>(lines.size()) + 1)) : lines.size();
    // A comment entry stays whole in one format.
    while (free_count < lines.size() && lines[free_count].comment_entry) ++free_count;
    if (switch_back) out += "       >>SOURCE FORMAT IS FREE\n";
    for (size_t k = 0; k < lines.size(); ++k) {
        const written_line& l = lines[k];
        if (k == free_count) out += ">>SOURCE FIXED\n";
        if (k >= free_count) {
            out += l.text + "\n";
            continue;
        }
        const char indicator = l.text.size() > code_start - 1 ? l.text[code_start - 1] : ' ';
        const std::string rest = l.text.size() > code_start ? l.text.substr(code_start) : "";
        if (l.comment_entry || ((indicator == 'D' || indicator == 'd') && !debug_lines)) {
            // An empty line stands in for the dropped one, so the lines after it keep their
            // numbers.
            out += "\n";
        } else if (indicator == '*' || indicator == '/') {
            out += "*>" + rest + "\n";
        } else {
            const size_t first = rest.find_first_not_of(' ');
            std::string text = first == std::string::npos ? "" : std::string(static_cast<size_t>(c.below(12)), ' ') + rest.substr(first);
            if (!text.empty() && c.below(6) == 0) text += " *> after the code";
            out += text + "\n";
        }
    }
    return out;
}

std::string with_cr_lf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Looks at the input, not at out, so a CR LF already there stays single: "a\nb\r\n"
        // becomes "a\r\nb\r\n".
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

}  // namespace cobol_fuzz
