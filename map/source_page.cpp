#include "map/source_page.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "map/html.h"
#include "map/site.h"

namespace vmap {

namespace {

// The words marked as keywords: the divisions' and sections' words and the
// verbs, in byte order: those of a first letter stand together.
constexpr std::string_view keywords[] = {
    "ACCEPT", "ADD", "ALTER", "CALL", "CANCEL", "CLOSE", "COMPUTE", "CONTINUE", "COPY", "DATA",
    "DECLARATIVES", "DELETE", "DEPENDING", "DISPLAY", "DIVIDE", "DIVISION", "ELSE", "END", "END-CALL",
    "END-EVALUATE", "END-EXEC", "END-IF", "END-PERFORM", "END-READ", "ENTRY", "ENVIRONMENT", "EVALUATE",
    "EXEC", "EXIT", "FD", "GO", "GOBACK", "IDENTIFICATION", "IF", "INITIALIZE", "INSPECT", "MOVE",
    "MULTIPLY", "OPEN", "PERFORM", "PROCEDURE", "PROGRAM-ID", "READ", "RELEASE", "REPLACE", "REPLACING",
    "RETURN", "REWRITE", "SD", "SEARCH", "SECTION", "SELECT", "SET", "SORT", "START", "STOP", "STRING",
    "SUBTRACT", "THROUGH", "THRU", "UNSTRING", "UNTIL", "USING", "VARYING", "WHEN", "WRITE",
};
constexpr size_t longest_keyword = 16;  // no keyword is longer

// Where the keywords of each first letter begin in the list: those of
// letter L are from at[L - 'A'] up to at[L - 'A' + 1], so that a word is
// compared with a few of them only; and the lengths they have, a bit each,
// so that most words are compared with none.
struct keyword_starts {
    unsigned char at[27];
    std::uint32_t lengths[26];
};

constexpr keyword_starts make_keyword_starts() {
    keyword_starts s{};
    size_t k = 0;
    for (size_t letter = 0; letter <= 26; ++letter) {
        while (k < std::size(keywords) && static_cast<size_t>(keywords[k][0] - 'A') < letter) ++k;
        s.at[letter] = static_cast<unsigned char>(k);
    }
    for (std::string_view keyword : keywords)
        s.lengths[keyword[0] - 'A'] |= std::uint32_t{1} << keyword.size();
    return s;
}

constexpr keyword_starts starts_by_letter = make_keyword_starts();

char upper_ascii_char(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool same_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_ascii_char(a[i]) != upper_ascii_char(b[i])) return false;
    return true;
}

constexpr bool is_word_byte_by_ranges(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' || b >= 0x80;
}

// What the marking's loops stop at, a bit each: word bytes (made from the
// ranges above), quotes, and the "*" that may begin a free-format comment.
// Made when the program is built: one look-up a byte.
enum : unsigned char { word_class = 1, quote_class = 2, star_class = 4 };

struct byte_class_table {
    unsigned char of[256] = {};
    constexpr byte_class_table() {
        for (int b = 0; b < 256; ++b) of[b] = is_word_byte_by_ranges(static_cast<unsigned char>(b)) ? word_class : 0;
        of[static_cast<unsigned char>('\'')] = of[static_cast<unsigned char>('"')] = quote_class;
        of[static_cast<unsigned char>('*')] = star_class;
    }
};

constexpr byte_class_table byte_classes;

unsigned char class_of(char b) { return byte_classes.of[static_cast<unsigned char>(b)]; }

// The first place at or after at that splits no CP932 pair of line.
size_t whole_pairs(std::string_view line, size_t at) {
    size_t i = 0;
    while (i < at && i < line.size())
        i += is_cp932_lead_byte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    return std::min(i, line.size());
}

// Printable ASCII only: text whose characters take a column each, so that
// the page's columns (map.css) shade its areas.
bool single_columns(std::string_view bytes) {
    for (char ch : bytes)
        if (ch < 0x20 || ch > 0x7E) return false;
    return true;
}

// CP932 bytes as UTF-8, in the readable form (bytes that do not convert in
// hex after the text): plain ASCII is its own text, kept where it is;
// other text is made in held.
std::string_view readable_or_same(std::string_view bytes, const cp932_converter& c, std::string& held) {
    if (is_plain_ascii(bytes)) return bytes;
    held.clear();
    append_readable(held, bytes, c);
    return held;
}

// Code units of UTF-16 in UTF-8 text: what the page's script counts in.
size_t utf16_length(std::string_view utf8) {
    size_t n = 0;
    for (char ch : utf8) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

constexpr size_t number_room = 20;  // the digits of the largest size_t

// One row being written: its text (escaped, with its links) and the marks
// that map.js paints over it, each a kind ('k' keyword, 'l' literal, 'c'
// comment), the start in the row's text and the length, in UTF-16 code
// units ("k11.4l16.9"). Marks as elements made a page of 50,000 lines
// load in 1.2-1.4 s against 0.55-0.6 s with none (headless Chromium).
struct row_text {
    std::string body, marks;
    size_t at = 0;       // UTF-16 code units of the row's text so far
    bool ascii = false;  // the row's text is ASCII: a byte is a code unit

    size_t units(std::string_view utf8) const { return ascii ? utf8.size() : utf16_length(utf8); }
    void text(std::string_view utf8) {
        append_escaped_text(body, utf8);
        at += units(utf8);
    }
    // Made in a buffer and appended in one go: a row's appends are much
    // of its cost.
    void mark(char kind, size_t start, size_t length) {
        char buffer[2 + 2 * number_room];
        char* to = buffer;
        *to++ = kind;
        to = std::to_chars(to, to + number_room, start).ptr;
        *to++ = '.';
        to = std::to_chars(to, to + number_room, length).ptr;
        marks.append(buffer, static_cast<size_t>(to - buffer));
    }
    // An area of the line in its own element, for the rows whose areas the
    // page's columns cannot shade.
    void area(const char* cls, std::string_view utf8) {
        body += "<em class=";
        body += cls;
        body += '>';
        text(utf8);
        body += "</em>";
    }
};

// The marking of one line's text (UTF-8): literals, keywords, a free-format
// comment, and the words the links name (each link once). The text goes
// into the row in runs that end only where a link begins or ends; a mark
// needs only its place.
class line_marker {
public:
    static constexpr ptrdiff_t max_links = 64;  // of one line; more are not made
    line_marker(row_text& row, const source_link* begin, const source_link* end)
        : row_(row), begin_(begin), end_(begin + std::min(end - begin, max_links)) {}

    // The text t marked from its byte from on (what stands before is text
    // alone).
    void mark(std::string_view t, size_t from, bool free_form) {
        t_ = t;
        put_to_ = counted_to_ = 0;
        at_ = row_.at;
        // A run between tokens ends at a word, a quote, or in free format a "*".
        const unsigned char gap_ends = word_class | quote_class | (free_form ? star_class : 0);
        size_t i = from;
        while (i < t.size()) {
            const char ch = t[i];
            if (free_form && ch == '*' && i + 1 < t.size() && t[i + 1] == '>') {
                add_mark('c', i, t.size());
                break;
            }
            size_t j = i + 1;
            if (ch == '\'' || ch == '"') {
                // To the closing quote (a doubled one stays inside), or the line's end.
                while (j < t.size() && !(t[j] == ch && (j + 1 >= t.size() || t[j + 1] != ch))) j += t[j] == ch ? 2 : 1;
                const size_t close = std::min(j, t.size());
                j = std::min(j + 1, t.size());
                put_token(i, j, t.substr(i + 1, close - i - 1), 'l');
            } else if (class_of(ch) & word_class) {
                while (j < t.size() && (class_of(t[j]) & word_class)) ++j;
                const std::string_view word = t.substr(i, j - i);
                put_token(i, j, word, is_source_keyword(word) ? 'k' : 0);
            } else {
                while (j < t.size() && !(class_of(t[j]) & gap_ends)) ++j;
            }
            i = j;
        }
        put_to(t.size());
        row_.at = units_to(t.size());
    }

private:
    // The token is the text's bytes from..to; name: what a link's word is
    // compared with; kind: its mark, 0 for none.
    void put_token(size_t from, size_t to, std::string_view name, char kind) {
        if (kind) add_mark(kind, from, to);
        if (begin_ != end_) put_link(from, to, name);
    }

    // The first link not given yet whose word is name, around the token.
    void put_link(size_t from, size_t to, std::string_view name) {
        const source_link* link = nullptr;
        for (const source_link* l = begin_; l != end_ && link == nullptr; ++l) {
            const size_t k = static_cast<size_t>(l - begin_);
            if ((used_ >> k & 1) != 0 || !same_ascii_folded(l->word, name)) continue;
            used_ |= std::uint64_t{1} << k;
            link = l;
        }
        if (!link) return;
        put_to(from);
        row_.body += "<a href=\"";
        row_.body += safe_href(link->href);
        row_.body += "\">";
        put_to(to);
        row_.body += "</a>";
    }

    void add_mark(char kind, size_t from, size_t to) {
        const size_t start = units_to(from);
        const size_t length = units_to(to) - start;
        if (length > 0) row_.mark(kind, start, length);
    }

    // The row's code units at byte to of the text, counted on from the
    // last place asked for (the places only grow).
    size_t units_to(size_t to) {
        at_ += row_.units(t_.substr(counted_to_, to - counted_to_));
        counted_to_ = to;
        return at_;
    }

    // The text up to byte to into the row's body.
    void put_to(size_t to) {
        append_escaped_text(row_.body, t_.substr(put_to_, to - put_to_));
        put_to_ = to;
    }

    row_text& row_;
    const source_link* begin_;
    const source_link* end_;
    std::uint64_t used_ = 0;  // the links given so far, a bit each
    std::string_view t_;      // the text being marked
    size_t put_to_ = 0, counted_to_ = 0;  // bytes of it in the body, counted in at_
    size_t at_ = 0;
};

// Rows come in blocks that the browser lays out only when they come into
// view (content-visibility in map.css): a page of 50,000 lines loaded in
// 22-25 s as one block and in 3.9-4.3 s in blocks of 200 rows (headless
// Chromium on a busy machine); blocks of 1,000 rows took 4.2 s.
constexpr size_t block_rows = 200;

size_t digits(size_t n) {
    size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// A fixed-format comment line: "*" or "/" in column 7, or a debugging line
// that is not read as code.
bool is_comment_line(std::string_view line, const cobol::format_settings& format) {
    const char indicator = cobol::indicator_of(line);
    return indicator == '*' || indicator == '/' || ((indicator == 'D' || indicator == 'd') && !format.debug_lines);
}

std::string_view trimmed_start(std::string_view text) {
    const size_t at = text.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string_view() : text.substr(at);
}

// The format a directive line sets (>>SOURCE, $SET SOURCEFORMAT): 1 free,
// 0 fixed, -1 none. A fixed-format line's directive begins in column 7 or later.
int format_set_by(std::string_view line, bool free_form) {
    const std::string_view text = trimmed_start(free_form ? line : line.substr(std::min(line.size(), cobol::area_index - 1)));
    if (text.empty() || (text[0] != '$' && !(text.size() >= 2 && text[0] == '>' && text[1] == '>'))) return -1;
    return cobol::source_format_of(text);
}

}  // namespace

void append_source_rows(std::string& out, std::string_view bytes, const source_page_input& in,
                        const cp932_converter& c) {
    const std::vector<std::string_view> raw_lines = cobol::split_lines(bytes);
    bool free_form = in.format.free_format;
    const source_link* link = in.links.data();
    const source_link* const links_end = link + in.links.size();
    out += "<pre class=\"src\" style=\"--w:";
    append_number(out, digits(raw_lines.size()));
    out += "ch\">";
    std::string expanded, utf8;
    row_text row;
    for (size_t k = 0; k < raw_lines.size(); ++k) {
        const int number = static_cast<int>(k + 1);
        std::string_view line = raw_lines[k];
        if (line.find('\t') != std::string_view::npos) {
            expanded = cobol::expand_tabs(line);
            line = expanded;
        }
        const bool comment = !free_form && is_comment_line(line, in.format);
        const bool line_free_form = free_form;
        if (!comment) {
            const int next = format_set_by(line, free_form);
            if (next >= 0) free_form = next == 1;  // from the next line on
        }
        while (link != links_end && link->line < number) ++link;
        const source_link* line_links = link;
        while (link != links_end && link->line == number) ++link;

        row.body.clear();
        row.marks.clear();
        row.at = 0;
        // A line of plain ASCII is its own text; other lines are converted
        // a part at a time.
        row.ascii = is_plain_ascii(line);
        auto readable_part = [&](std::string_view part) { return row.ascii ? part : readable_or_same(part, c, utf8); };
        line_marker marker(row, line_links, link);
        size_t code_begin = 0, code_end = line.size();
        size_t text_begin = 0;  // of the text put with the code: the code's, or the line's
        bool own_areas = false;
        if (!line_free_form) {
            // A line of plain ASCII has no pair to split.
            auto area_end = [&](size_t at) { return row.ascii ? std::min(at, line.size()) : whole_pairs(line, at); };
            const size_t sequence = area_end(cobol::area_index - 1);
            const size_t indicator = area_end(cobol::area_index);
            code_begin = indicator;
            code_end = std::max(indicator, std::min(line.size(), cobol::margin_length(line, in.format.ibm_columns)));
            own_areas = !single_columns(line.substr(0, indicator));
            // The areas of a plain ASCII line that map.css shades are put
            // with the code, as the text before its marking begins.
            const bool areas_with_code = row.ascii && !own_areas;
            text_begin = areas_with_code ? 0 : code_begin;
            if (!areas_with_code) {
                const std::string_view sequence_text = readable_part(line.substr(0, sequence));
                if (own_areas && sequence > 0) row.area("a", sequence_text);
                else row.text(sequence_text);
                const std::string_view indicator_text = readable_part(line.substr(sequence, indicator - sequence));
                if (own_areas && indicator > sequence) row.area("n", indicator_text);
                else row.text(indicator_text);
            }
        }
        // The code's text converted first, then marked: a double-byte
        // character's UTF-8 bytes are all above 0x7F, so no quote or letter
        // of the marking is found inside one.
        const std::string_view code = line.substr(text_begin, code_end - text_begin);
        const std::string_view converted = readable_part(code);
        if (comment) row.text(converted);
        else marker.mark(converted, code_begin - text_begin, line_free_form);
        if (code_end < line.size()) row.area("r", readable_part(line.substr(code_end)));

        const bool first_of_block = k % block_rows == 0;
        if (first_of_block) out += k == 0 ? "<span class=b>" : "</span><span class=b>";
        {
            // The row's start and its anchor, in one append.
            constexpr std::string_view start = "<span id=L";
            char buffer[start.size() + number_room];
            start.copy(buffer, start.size());
            const char* end = std::to_chars(buffer + start.size(), buffer + sizeof buffer, k + 1).ptr;
            out.append(buffer, static_cast<size_t>(end - buffer));
        }
        if (first_of_block && k > 0) {
            // A block is a scope of its own for counters (by its
            // containment): the first row of each after the first sets the
            // count it goes on from.
            out += " style=\"counter-reset:n ";
            append_number(out, k);
            out += '"';
        }
        const char* cls = line_free_form ? "f" : comment && own_areas ? "c x" : comment ? "c" : own_areas ? "x" : nullptr;
        if (cls) {
            out += cls[1] ? " class=\"" : " class=";
            out += cls;
            if (cls[1]) out += '"';
        }
        if (!row.marks.empty()) {
            out += " data-m=";
            out += row.marks;
        }
        out += '>';
        out += row.body;
        out += "\n</span>";
    }
    if (!raw_lines.empty()) out += "</span>";
    out += "</pre>";
}

namespace {

bool among_keywords_of(size_t letter, std::string_view word) {
    for (size_t k = starts_by_letter.at[letter]; k < starts_by_letter.at[letter + 1]; ++k)
        if (same_ascii_folded(keywords[k], word)) return true;
    return false;
}

}  // namespace

bool is_source_keyword(std::string_view word) {
    if (word.size() < 2 || word.size() > longest_keyword) return false;
    const size_t letter = static_cast<unsigned char>(upper_ascii_char(word[0])) - size_t{'A'};
    if (letter >= 26 || (starts_by_letter.lengths[letter] >> word.size() & 1) == 0) return false;
    return among_keywords_of(letter, word);
}

bool is_source_keyword_by_search(std::string_view word) {
    if (word.size() < 2 || word.size() > longest_keyword) return false;
    char upper[longest_keyword];
    for (size_t i = 0; i < word.size(); ++i) upper[i] = upper_ascii_char(word[i]);
    return std::binary_search(std::begin(keywords), std::end(keywords), std::string_view(upper, word.size()));
}

std::vector<std::string_view> source_keywords() { return {std::begin(keywords), std::end(keywords)}; }

std::string source_page(std::string_view bytes, const source_page_input& in, const cp932_converter& c) {
    const std::string path = escape_html(in.path);
    std::string out = site_page_head(path, "source-page");
    out.reserve(out.size() + bytes.size() * 3 + 4096);
    out += "<h1>" + path + "</h1>\n";
    if (!in.unread.empty()) out += "<p class=\"error\">Not read again for this page: " + escape_html(in.unread) + "</p>\n";
    append_source_rows(out, bytes, in, c);
    out += '\n';
    out += site_page_tail();
    return out;
}

}  // namespace vmap
