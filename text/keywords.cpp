#include "text/keywords.h"

#include <cstring>

#include "text/bytes.h"
#include "text/shift_jis.h"

int find_text(const unsigned char* line, const char* pattern) {
    return find_text_in(line, static_cast<int>(std::strlen(as_text(line))),
                        pattern, static_cast<int>(std::strlen(pattern)));
}

namespace {

// The first index where pattern stands in line, scanning for its byte at
// anchor. Candidates come in ascending order whichever byte is the anchor,
// so the first match is the lowest index.
int find_anchored(const unsigned char* line, int length, const char* pattern, int pattern_length, int anchor) {
    if (pattern_length <= 0 || length <= 0 || pattern_length > length) return -1;
    const unsigned char wanted = static_cast<unsigned char>(pattern[anchor]);
    const unsigned char* from = line + anchor;
    const unsigned char* last = line + (length - pattern_length) + anchor;
    while (from <= last) {
        const void* hit = std::memchr(from, wanted, static_cast<size_t>(last - from) + 1);
        if (hit == nullptr) return -1;
        const unsigned char* h = static_cast<const unsigned char*>(hit);
        const unsigned char* start = h - anchor;
        if (std::memcmp(start, pattern, static_cast<size_t>(pattern_length)) == 0)
            return static_cast<int>(start - line);
        from = h + 1;
    }
    return -1;
}

}  // namespace

int find_text_in(const unsigned char* line, int length, const char* pattern, int pattern_length) {
    // The pattern's first byte that is not a blank (lines are full of blanks).
    int anchor = 0;
    while (anchor < pattern_length - 1 && pattern[anchor] == ' ') ++anchor;
    return find_anchored(line, length, pattern, pattern_length, anchor);
}

int find_pattern_in(const unsigned char* line, int length, const text_pattern& pattern) {
    return find_anchored(line, length, pattern.text, pattern.length, pattern.anchor);
}

namespace {

// The bytes a word is copied with as they stand: all but blank, LF, comma
// and lead bytes.
struct word_byte_table {
    bool plain[256];
};

constexpr word_byte_table make_word_byte_table() {
    word_byte_table t{};
    for (int c = 0; c < 256; ++c) {
        const unsigned char b = static_cast<unsigned char>(c);
        t.plain[c] = b != ' ' && b != '\n' && b != ',' && !is_lead_byte(b);
    }
    return t;
}

constexpr word_byte_table word_bytes = make_word_byte_table();

}  // namespace

int extract_word(unsigned char* word, const unsigned char* line, int length, int position) {
    int p = position < 0 ? 0 : position;
    while (p < length && (line[p] == ' ' || line[p] == '\n' || line[p] == '.')) ++p;
    int n = 0;
    // Whether the last stored unit is a single byte: a '.' that is the
    // partner of a lead byte is part of that character, not a full stop.
    bool last_single = false;
    while (p < length) {
        const unsigned char c = line[p];
        if (word_bytes.plain[c]) {
            word[n++] = c;
            ++p;
            last_single = true;
        } else if (c == ' ' || c == '\n') {
            break;
        } else if (c == ',') {
            word[n++] = stored_comma;
            ++p;
            last_single = true;
        } else {
            // A lead byte; at p == length - 1 its partner is the terminator.
            word[n++] = c;
            word[n++] = line[p + 1];
            p += 2;
            last_single = false;
        }
    }
    if (last_single && word[n - 1] == '.') --n;
    word[n] = 0;
    return n;
}
