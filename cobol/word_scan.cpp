#include "cobol/word_scan.h"

#include "text/shift_jis.h"

namespace cobol {

namespace {

bool is_quote(char c) { return c == '"' || c == '\''; }

// A period, comma or semicolon separates when a blank or the line's end
// follows it.
bool separates(std::string_view s, size_t i) { return i + 1 >= s.size() || s[i + 1] == ' '; }

// How far the word goes on at s[i]: 0 when it ends before s[i], else the
// bytes s[i] begins (2 for a double-byte pair).
size_t word_step(std::string_view s, size_t i, size_t start) {
    const char c = s[i];
    if (is_lead_byte(static_cast<unsigned char>(c))) return i + 1 < s.size() ? 2 : 1;
    if (c == ' ' || is_quote(c) || c == '(' || c == ')') return 0;
    if ((c == '.' || c == ',' || c == ';') && separates(s, i)) return 0;
    if (c == '=' && i + 1 < s.size() && s[i + 1] == '=' && i > start) return 0;
    if (c == '*' && i + 1 < s.size() && s[i + 1] == '>') return 0;
    return 1;
}

}  // namespace

size_t word_end(std::string_view s, size_t start) {
    // Plain bytes are passed in a tight loop; the others go to word_step.
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin + start;
    while (p != end) {
        if (class_of(*p) == byte_class::plain) {
            ++p;
            continue;
        }
        const size_t step = word_step(s, static_cast<size_t>(p - begin), start);
        if (step == 0) break;
        p += step;
    }
    return static_cast<size_t>(p - begin);
}

size_t word_end_by_bytes(std::string_view s, size_t start) {
    size_t i = start;
    while (i < s.size()) {
        const size_t step = word_step(s, i, start);
        if (step == 0) break;
        i += step;
    }
    return i;
}

}  // namespace cobol
