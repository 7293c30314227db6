/*
 * Cuts the bytes of a file into lines, expands tabs, drops what lies beyond the right margin and
 * decides the kind of each line. The kept texts are packed into one buffer and the lines are views
 * into it, so they hold only while that buffer stays in place. Free lines are padded to the fixed
 * layout, so in both forms the program text starts at area_index. The format may change within a
 * file: a directive that sets it takes effect on the line after it.
 */
#include "cobol/source_lines.h"

#include <algorithm>
#include <utility>

#include "cobol/words.h"
#include "text/shift_jis.h"

namespace cobol {

namespace {

// Ends the text as on DOS: line_walk leaves out this byte and whatever follows it.
constexpr char end_of_file_byte = 0x1A;
constexpr size_t tab_stop = 8;

bool is_lead(char c) { return is_lead_byte(static_cast<unsigned char>(c)); }

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The first blank-delimited word of s, folded.
std::string first_word(std::string_view s) {
    s = trimmed(s);
    return fold_word(s.substr(0, s.find(' ')));
}

// PROCESS and CBL come before the first program's text.
bool is_option_line(std::string_view text) {
    // The word may stand at the very start of the line or behind a sequence number, so both places
    // are looked at.
    const std::string whole = first_word(text);
    if (whole == "CBL" || whole == "PROCESS") return true;
    if (text.size() <= area_index) return false;
    const std::string area = first_word(text.substr(area_index));
    return area == "CBL" || area == "PROCESS";
}

// ">>" at text[first], the first text from column 7 on.
bool is_directive_at(std::string_view text, size_t first) {
    return first + 1 < text.size() && text[first] == '>' && text[first + 1] == '>';
}

// An unknown indicator still yields code, so the text on the line is not lost; known lets the
// caller report it.
line_kind kind_of_indicator(char indicator, const format_settings& format, bool& known) {
    known = true;
    switch (indicator) {
    case ' ': return line_kind::code;
    case '-': return line_kind::continuation;
    case '*': case '/': return line_kind::comment;
    case 'D': case 'd': return format.debug_lines ? line_kind::code : line_kind::debug_comment;
    case '$': return line_kind::directive;
    default: known = false; return line_kind::code;
    }
}

}  // namespace

namespace {

// A file's lines one at a time, without a list of them first.
class line_walk {
public:
    explicit line_walk(std::string_view bytes) : bytes(bytes.substr(0, bytes.find(end_of_file_byte))) {}

    // The next line into line; false after the last.
    bool next(std::string_view& line) {
        if (start >= bytes.size()) return false;
        size_t lf = bytes.find('\n', start);
        // A last line without a line feed runs to the end of the bytes, and start then moves past
        // them, which stops the walk. A carriage return is dropped only before a line feed. A line
        // feed that closes the file adds no empty line.
        const bool last = lf == std::string_view::npos;
        if (last) lf = bytes.size();
        size_t length = lf - start;
        if (!last && length > 0 && bytes[lf - 1] == '\r') --length;
        line = bytes.substr(start, length);
        start = lf + 1;
        return true;
    }

private:
    std::string_view bytes;
    size_t start = 0;
};

}  // namespace

std::vector<std::string_view> split_lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    line_walk walk(bytes);
    for (std::string_view line; walk.next(line);) lines.push_back(line);
    return lines;
}

std::string expand_tabs(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // Both bytes of a double-byte character are copied together, so the second is never looked
        // at as a character of its own.
        if (is_lead(line[i]) && i + 1 < line.size()) {
            out += line[i];
            out += line[++i];
        } else if (line[i] == '\t') {
            // out.size() is the column reached, counted in bytes: after AB a tab adds 8 - 2 = 6
            // blanks, and exactly on a stop it adds 8.
            out.append(tab_stop - out.size() % tab_stop, ' ');
        } else {
            out += line[i];
        }
    }
    return out;
}

namespace {

// Counts columns until the next character would cross the margin; a double-byte character goes in
// whole or not at all. With ibm_columns, entering and leaving a double-byte run cost one column
// each, the leaving being charged to the next single byte. A, two double-byte characters and B
// take 6 bytes, but the column count runs 1, 4, 6, 8.
size_t margin_length_to(std::string_view line, bool ibm_columns, size_t right_margin) {
    size_t column = 0;  // columns used so far
    size_t kept = 0;    // bytes kept so far
    bool in_run = false;
    while (kept < line.size()) {
        if (is_lead(line[kept])) {
            const size_t shift = (ibm_columns && !in_run) ? 1 : 0;
            // A lead byte that ends the line has no second byte and counts as one, so kept cannot
            // pass the end.
            const size_t width = kept + 1 < line.size() ? 2 : 1;
            if (column + shift + width > right_margin) break;
            column += shift + width;
            kept += width;
            in_run = true;
            continue;
        }
        const size_t shift = (ibm_columns && in_run) ? 1 : 0;
        if (column + shift + 1 > right_margin) break;
        column += shift + 1;
        ++kept;
        in_run = false;
    }
    return kept;
}

// A free-format line's kind: by its first text, no indicator.
line_kind free_kind_of(std::string_view text) {
    const std::string_view rest = trimmed(text.substr(std::min(text.size(), area_index)));
    if (rest.empty()) return line_kind::blank;
    if (rest.size() >= 2 && rest[0] == '*' && rest[1] == '>') return line_kind::comment;
    if ((rest.size() >= 2 && rest[0] == '>' && rest[1] == '>') || rest[0] == '$') return line_kind::directive;
    return line_kind::code;
}

// The words of a directive, folded, with quotes and parentheses made blanks.
std::vector<std::string> directive_words(std::string_view text) {
    std::string plain = fold_word(text);
    // With these made blanks, SOURCEFORMAT"FREE" and SOURCEFORMAT(FREE) split into the same two
    // words.
    for (char& c : plain)
        if (c == '"' || c == '\'' || c == '(' || c == ')' || c == '=') c = ' ';
    std::vector<std::string> words;
    size_t i = 0;
    while (i < plain.size()) {
        const size_t start = plain.find_first_not_of(' ', i);
        if (start == std::string::npos) break;
        const size_t end = std::min(plain.find(' ', start), plain.size());
        words.push_back(plain.substr(start, end - start));
        i = end;
    }
    return words;
}

}  // namespace

size_t margin_length(std::string_view line, bool ibm_columns) {
    // By the default count every byte takes one column: a line that fits
    // keeps all its bytes, and no walk is needed.
    if (!ibm_columns && line.size() <= right_margin) return line.size();
    return margin_length_to(line, ibm_columns, right_margin);
}

size_t margin_length_by_walk(std::string_view line, bool ibm_columns) {
    return margin_length_to(line, ibm_columns, right_margin);
}

// Gives 1 for free, 0 for fixed and -1 when no format is set, in which case the callers keep the
// current one. For >>SOURCE FORMAT IS FREE, k passes three words and the fourth decides; FORMAT
// and IS may be absent.
int source_format_of(std::string_view directive) {
    const std::vector<std::string> w = directive_words(trimmed(directive));
    size_t k = 0;
    if (k < w.size() && (w[k] == ">>SOURCE" || w[k] == ">>")) {
        if (w[k] == ">>") ++k;
        if (k >= w.size() || (w[k] != ">>SOURCE" && w[k] != "SOURCE")) return -1;
        ++k;
        if (k < w.size() && w[k] == "FORMAT") ++k;
        if (k < w.size() && w[k] == "IS") ++k;
    } else if (k < w.size() && w[k] == "$SET") {
        ++k;
        while (k < w.size() && w[k] != "SOURCEFORMAT") ++k;
        if (k < w.size()) ++k;
    } else {
        return -1;
    }
    if (k >= w.size()) return -1;
    if (w[k] == "FREE") return 1;
    if (w[k] == "FIXED") return 0;
    return -1;
}

std::string cut_at_margin(std::string_view line, bool ibm_columns) {
    return std::string(line.substr(0, margin_length(line, ibm_columns)));
}

// A line too short for an indicator gets a blank one, so it is first taken for code and then found
// to be blank.
char indicator_of(std::string_view text) { return text.size() > area_index - 1 ? text[area_index - 1] : ' '; }

namespace {

// Reads a free-format line into out (its text after area_index blanks);
// false when a directive on it sets fixed format.
bool free_line(std::string_view raw, int number, int file, diagnostic_list& diagnostics, file_lines& out) {
    const size_t start = out.text_bytes.size();
    // Tabs are expanded before the blanks go in front, so that tab stops count from the line's own
    // first column.
    const std::string whole = expand_tabs(raw);
    const size_t kept = margin_length_to(whole, false, free_right_margin);
    // Only text lost beyond the margin is reported; blanks there are cut silently.
    if (!all_blank(std::string_view(whole).substr(kept)))
        diagnostics.add(problem::line_too_long, location{file, number}, "free_right_margin");
    out.text_bytes.insert(out.text_bytes.end(), area_index, ' ');
    out.text_bytes.insert(out.text_bytes.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept));
    source_line line;
    line.number = number;
    line.free_form = true;
    line.text = std::string_view(out.text_bytes.data() + start, out.text_bytes.size() - start);
    line.kind = free_kind_of(line.text);
    bool free = true;
    if (line.kind == line_kind::directive) {
        const std::string_view text = trimmed(line.text);
        out.directives.push_back(directive_note{number, std::string(text)});
        const int next = source_format_of(text);
        if (next >= 0) free = next == 1;
    }
    out.lines.push_back(line);
    return free;
}

}  // namespace

void read_source_lines_into(std::string_view bytes, const format_settings& format, const reading_limits& limits,
                           int file, diagnostic_list& diagnostics, file_lines& out) {
    out.lines.clear();
    out.directives.clear();
    out.text_bytes.clear();
    // Room for the texts as most files need it; should the buffer move all
    // the same, the views are set again at the end.
    out.text_bytes.reserve(bytes.size());
    bool code_seen = false;
    bool free = format.free_format;
    int number = 0;
    line_walk walk(bytes);
    for (std::string_view raw; walk.next(raw);) {
        // Every line, even a blank or a comment, gets one entry, so up to the limit line n stands
        // at index n - 1.
        ++number;
        if (out.lines.size() >= limits.max_lines_per_file) {
            diagnostics.add(problem::limit_reached, location{file, number}, "max_lines_per_file");
            break;
        }
        const size_t start = out.text_bytes.size();
        if (free) {
            free = free_line(raw, number, file, diagnostics, out);
            continue;
        }
        // Without a tab the expansion would copy the line as it is.
        if (raw.find('\t') == std::string_view::npos) {
            out.text_bytes.insert(out.text_bytes.end(), raw.begin(), raw.begin() + margin_length(raw, format.ibm_columns));
        } else {
            // The margin counts columns, so tabs are expanded before the cut. The expanded line is
            // a temporary, so the cut must be a string of its own and not a view.
            const std::string cut = cut_at_margin(expand_tabs(raw), format.ibm_columns);
            out.text_bytes.insert(out.text_bytes.end(), cut.begin(), cut.end());
        }
        source_line line;
        line.number = number;
        line.text = std::string_view(out.text_bytes.data() + start, out.text_bytes.size() - start);
        bool known = true;
        line.kind = kind_of_indicator(indicator_of(line.text), format, known);
        const bool code = line.kind == line_kind::code || line.kind == line_kind::continuation;
        // The first text from column 7 on, found once for the blank and the
        // directive tests.
        const size_t first = code && line.text.size() > area_index - 1
                                 ? line.text.find_first_not_of(' ', area_index - 1)
                                 : std::string_view::npos;
        // The directive test must come before the one for unknown indicators, because ">>" may
        // begin in the indicator column, where '>' is not known. A continuation line is never
        // blank here, as first finds its hyphen.
        if (code && first == std::string_view::npos) {
            line.kind = line_kind::blank;
        } else if (code && (is_directive_at(line.text, first) || (!code_seen && is_option_line(line.text)))) {
            line.kind = line_kind::directive;
        } else if (code && !known) {
            diagnostics.add(problem::unknown_indicator, location{file, number}, std::string(1, indicator_of(line.text)));
        }
        if (line.kind == line_kind::directive) {
            out.directives.push_back(directive_note{number, std::string(trimmed(line.text))});
            // Read from the indicator column on, which may hold the $ or the first >; a sequence
            // number in front would otherwise be taken for the first word and hide the directive.
            const int next = source_format_of(line.text.substr(std::min(line.text.size(), area_index - 1)));
            if (next >= 0) free = next == 1;
        }
        // After a fixed-form code line, one that begins with PROCESS or CBL is no longer an option
        // line; directives, blanks and comments leave that open.
        if (line.kind == line_kind::code || line.kind == line_kind::continuation) code_seen = true;
        out.lines.push_back(line);
    }
    // The texts stand back to back in the buffer, in the order of the lines.
    size_t at = 0;
    // Only the size of each old view is used, since its pointer is stale if the buffer moved.
    // Nothing but the texts of these lines may go into the buffer, or the running sum would miss
    // the next line.
    for (source_line& l : out.lines) {
        l.text = std::string_view(out.text_bytes.data() + at, l.text.size());
        at += l.text.size();
    }
}

file_lines read_source_lines(std::string_view bytes, const format_settings& format, const reading_limits& limits,
                             int file, diagnostic_list& diagnostics) {
    file_lines out;
    read_source_lines_into(bytes, format, limits, file, diagnostics, out);
    return out;
}

}  // namespace cobol
