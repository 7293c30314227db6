#include "text/comments.h"

#include <cstring>

#include "text/bytes.h"
#include "text/keywords.h"
#include "text/line_reader.h"
#include "text/shift_jis.h"

namespace {

constexpr unsigned char wide_lead = 0x81;
constexpr unsigned char wide_space_trail = 0x40;  // 81 40: full-width space
constexpr unsigned char wide_colon_trail = 0x46;  // 81 46: full-width colon

// Framing removed from the end of a comment (the line feed included).
constexpr bool is_frame_byte(unsigned char c) {
    return c == ' ' || c == '*' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>' || c == '\n';
}

// The bytes of the two kinds the framing cut tells apart, by table: comment
// boxes are long runs of framing.
struct frame_table {
    bool frame[256];
    bool lead[256];
};

constexpr frame_table make_frame_table() {
    frame_table t{};
    for (int c = 0; c < 256; ++c) {
        t.frame[c] = is_frame_byte(static_cast<unsigned char>(c));
        t.lead[c] = is_lead_byte(static_cast<unsigned char>(c));
    }
    return t;
}

constexpr frame_table frame_bytes = make_frame_table();

bool is_trailing_frame(unsigned char c) { return frame_bytes.frame[c]; }

// Framing skipped at the start of a comment.
bool is_leading_frame(unsigned char c) { return c != '\n' && is_trailing_frame(c); }

bool is_wide_separator(const unsigned char* at) {
    return at[0] == wide_lead && (at[1] == wide_space_trail || at[1] == wide_colon_trail);
}

// Under HIT the text begins one column later, unless column 8 holds "@".
int start_index(const unsigned char* line, bool hit_columns) {
    return (hit_columns && line[text_index] != '@') ? text_index + 1 : text_index;
}

// Index of the last byte of the text once the trailing framing is cut off
// (below 7 when nothing is left); the bytes cut off become zero bytes.
int cut_trailing_frame(unsigned char* line, int length) {
    int k = length - 1;  // the byte looked at; those after it are cut off
    int last = k;
    while (k >= text_index) {
        const unsigned char c = line[k];
        // The indicator column is never taken as the first byte of a pair.
        const bool pair_before = k > text_index;
        if (is_trailing_frame(c)) {
            if (pair_before && frame_bytes.lead[line[k - 1]]) {
                last = k - 1;  // the pair ends the text; its second byte stays
                break;
            }
            --k;
        } else if (pair_before && c == wide_space_trail && line[k - 1] == wide_lead) {
            k -= 2;
        } else {
            break;
        }
        last = k;
    }
    std::memset(line + k + 1, 0, static_cast<size_t>(length - k - 1));
    return last;
}

int end_text(unsigned char* line, int o) {
    line[o] = 0;
    line[o + 1] = 0;
    return o;
}

}  // namespace

int normalise_comment(unsigned char* line, int length, bool hit_columns) {
    const int last = cut_trailing_frame(line, length);
    int i = start_index(line, hit_columns);
    while (i <= last) {
        if (is_leading_frame(line[i]))
            ++i;
        else if (is_wide_separator(line + i))
            i += 2;
        else
            break;
    }
    int o = text_index;
    while (i <= last) {
        const unsigned char c = line[i];
        if (is_lead_byte(c)) {
            line[o++] = c;
            line[o++] = line[i + 1];
            i += 2;
        } else {
            line[o++] = c == ',' ? stored_comma : c;
            ++i;
        }
    }
    return end_text(line, o);
}

int strip_paren_prefix(unsigned char* line, int length, bool hit_columns) {
    enum { in_tag, after_tag, in_text } state = in_tag;
    int o = text_index;
    for (int i = start_index(line, hit_columns); i < length;) {
        unsigned char c = line[i];
        if (state == in_tag) {
            if (c == ')') state = after_tag;
            i += is_lead_byte(c) ? 2 : 1;
        } else if (state == after_tag && (c == ' ' || c == ':')) {
            ++i;
        } else if (state == after_tag && is_wide_separator(line + i)) {
            i += 2;
        } else {
            line[o++] = c;
            ++i;
            state = in_text;
        }
    }
    return end_text(line, o);
}

bool is_listing_directive(const unsigned char* text) {
    const char* t = as_text(text);
    switch (t[0]) {
    case 'S':
        return std::strcmp(t, "SKIP1") == 0 || std::strcmp(t, "SKIP2") == 0 || std::strcmp(t, "SKIP3") == 0;
    case 'E': return std::strcmp(t, "EJECT") == 0;
    default: return false;
    }
}
