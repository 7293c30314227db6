#include "map/html.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace vmap {

namespace {

constexpr const char* text_entity(char ch) {
    switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

constexpr const char* attribute_entity(char ch) {
    switch (ch) {
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return text_entity(ch);
    }
}

// The bytes for which entity gives a reference, made from entity when the
// program is built: one look-up a byte where the pages' text is escaped.
template <const char* (*entity)(char)>
struct referenced_bytes {
    bool has[256] = {};
    constexpr referenced_bytes() {
        for (int b = 0; b < 256; ++b) has[b] = entity(static_cast<char>(b)) != nullptr;
    }
};

template <const char* (*entity)(char)>
constexpr referenced_bytes<entity> referenced;

// text appended to out with the characters for which entity gives a
// reference replaced by it; the runs between them are copied whole.
template <const char* (*entity)(char)>
void append_replaced(std::string& out, std::string_view text) {
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (!referenced<entity>.has[static_cast<unsigned char>(text[at])]) continue;
        const char* replacement = entity(text[at]);
        out.append(text, from, at - from);
        out += replacement;
        from = at + 1;
    }
    out.append(text, from, std::string_view::npos);
}

// Whether a byte of the word is b: a byte of word ^ (b in every byte) is
// zero there, and taking one from a zero byte sets its top bit where no
// byte of the word had it.
bool has_byte(std::uint64_t word, unsigned char b) {
    constexpr std::uint64_t ones = 0x0101010101010101, tops = 0x8080808080808080;
    const std::uint64_t x = word ^ (ones * b);
    return ((x - ones) & ~x & tops) != 0;
}

// Whether the eight bytes at p hold &, < or >: < and > are the bytes that
// are > with bit 1 set.
bool has_text_reference(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return has_byte(word, '&') || has_byte(word | 0x0202020202020202, '>');
}

// The first &, < or > of text at or after from, or text.size(). Eight
// bytes at a time, the last eight of a longer text taken again: most of a
// source's lines have none of them.
size_t next_text_reference(std::string_view text, size_t from) {
    for (; from + 8 <= text.size(); from += 8)
        if (has_text_reference(text.data() + from)) break;
    if (from + 8 > text.size() && from < text.size() && text.size() >= 8 &&
        !has_text_reference(text.data() + text.size() - 8))
        return text.size();
    for (; from < text.size(); ++from)
        if (referenced<text_entity>.has[static_cast<unsigned char>(text[from])]) break;
    return from;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) { append_replaced<attribute_entity>(out, text); }

void append_escaped_text(std::string& out, std::string_view text) {
    size_t from = 0;
    for (size_t at = next_text_reference(text, 0); at < text.size(); at = next_text_reference(text, from)) {
        out.append(text, from, at - from);
        out += text_entity(text[at]);
        from = at + 1;
    }
    out.append(text, from, std::string_view::npos);
}

void append_escaped_text_by_bytes(std::string& out, std::string_view text) { append_replaced<text_entity>(out, text); }

std::string escape_html(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    append_escaped(out, text);
    return out;
}

bool is_safe_href(std::string_view page) {
    if (page.empty() || page[0] == '.' || page == "#") return false;
    // The file's name in lower case, or none (a place on the page itself);
    // then an anchor after one "#" (a source line's is "L12") in either case.
    const size_t anchor = page.find('#');
    if (anchor != std::string_view::npos && page.find('#', anchor + 1) != std::string_view::npos) return false;
    for (size_t k = 0; k < page.size(); ++k) {
        const char c = page[k];
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (k < anchor) plain = plain || c == '.';
        else if (k > anchor) plain = plain || (c >= 'A' && c <= 'Z');
        else plain = true;
        if (!plain) return false;
    }
    return page.find("..") == std::string_view::npos;
}

std::string safe_href(const std::string& page) { return is_safe_href(page) ? page : "#"; }

void append_safe_href(std::string& out, const std::string& page) {
    if (is_safe_href(page)) out += page;
    else out += '#';
}

void append_number(std::string& out, size_t n) {
    char digits[20];  // the most a 64-bit number takes
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, static_cast<size_t>(r.ptr - digits));  // by length: a pointer pair goes through replace
}

}  // namespace vmap
