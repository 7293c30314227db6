#include "map/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vmap {

cp932_converter::cp932_converter() {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert CP932 to UTF-8");
    cd_ = cd;
    for (int b = 0; b < 256; ++b) {
        const char one = static_cast<char>(b);
        single_[b] = iconv_code(&one, 1);
        lead_row_[b] = -1;
        if (single_[b].size != -2) continue;
        lead_row_[b] = static_cast<short>(pairs_.size() / 256);
        for (int t = 0; t < 256; ++t) {
            const char two[2] = {one, static_cast<char>(t)};
            pairs_.push_back(iconv_code(two, 2));
        }
    }
}

cp932_converter::code cp932_converter::iconv_code(const char* bytes, size_t size) {
    iconv_t cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    code out;
    char* in = const_cast<char*>(bytes);
    size_t in_left = size;
    char* to = out.bytes;
    size_t to_left = sizeof out.bytes;
    const size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    if (done != static_cast<size_t>(-1) && in_left == 0) out.size = static_cast<signed char>(to - out.bytes);
    else if (done == static_cast<size_t>(-1) && errno == EINVAL && size == 1) out.size = -2;
    else out.size = -1;
    return out;
}

cp932_converter::~cp932_converter() { iconv_close(static_cast<iconv_t>(cd_)); }

// Nearly every name of a code base is plain ASCII, which CP932 and UTF-8
// write alike; copying it skips iconv's per-call set-up, which was most of
// the cost of conversion in map.json and the pages.
bool is_plain_ascii(std::string_view bytes) {
    // Eight bytes in one word: none is 0 or above 0x7F when no byte of the
    // word, or of the word less one in each byte, has its top bit (taking
    // one from a byte of 1-0x7F leaves 0-0x7E and borrows nothing).
    constexpr std::uint64_t ones = 0x0101010101010101, tops = 0x8080808080808080;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (((word - ones) | word) & tops) return false;
    }
    return is_plain_ascii_by_bytes(bytes.substr(i));
}

bool is_plain_ascii_by_bytes(std::string_view bytes) {
    for (char ch : bytes)
        if (ch == 0 || static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

utf8_text cp932_converter::convert(const std::string& bytes) const {
    utf8_text out;
    if (is_plain_ascii(bytes)) {
        out.text = bytes;
        return out;
    }
    // As convert_by_iconv: a byte that does not convert, alone or with
    // the byte after it, becomes U+FFFD and the next byte starts again.
    // Written through a pointer into room for the longest result: no
    // byte makes more than three bytes of UTF-8, and each code is
    // copied whole (four bytes), so one byte more.
    const size_t n = bytes.size();
    out.text.resize(3 * n + 1);
    char* to = &out.text[0];
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        const code* k = &single_[b];
        if (k->size == -2 && i + 1 < n) {
            const code* pair = &pairs_[static_cast<size_t>(lead_row_[b]) * 256 + static_cast<unsigned char>(bytes[i + 1])];
            if (pair->size >= 0) {
                std::memcpy(to, pair->bytes, sizeof pair->bytes);
                to += pair->size;
                ++i;
                continue;
            }
        }
        if (k->size >= 0) {
            std::memcpy(to, k->bytes, sizeof k->bytes);
            to += k->size;
        } else {
            std::memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            out.exact = false;
        }
    }
    out.text.resize(static_cast<size_t>(to - out.text.data()));
    for (char& c : out.text) {
        if (c == 0) {
            c = '?';
            out.exact = false;
        }
    }
    return out;
}

cp932_converter::character cp932_converter::convert_character(std::string_view bytes, size_t at) const {
    character out;
    const unsigned char b = static_cast<unsigned char>(bytes[at]);
    const code* k = &single_[b];
    if (k->size == -2 && at + 1 < bytes.size()) {
        const code* pair = &pairs_[static_cast<size_t>(lead_row_[b]) * 256 + static_cast<unsigned char>(bytes[at + 1])];
        if (pair->size >= 0) {
            out.taken = 2;
            k = pair;
        }
    } else if (k->size >= 0) {
        out.taken = 1;
    }
    if (out.taken == 0) return out;
    out.size = static_cast<size_t>(k->size);
    std::memcpy(out.utf8, k->bytes, sizeof out.utf8);
    return out;
}

utf8_text cp932_converter::convert_by_iconv(const std::string& bytes) {
    utf8_text out;
    iconv_t cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char buffer[1024];
    while (in_left > 0) {
        char* to = buffer;
        size_t to_left = sizeof buffer;
        size_t done = iconv(cd, &in, &in_left, &to, &to_left);
        out.text.append(buffer, static_cast<size_t>(to - buffer));
        if (done != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a lead byte at the end): one byte is given up
        // to U+FFFD and the conversion starts again after it.
        out.text += "\xEF\xBF\xBD";
        out.exact = false;
        ++in;
        --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A zero byte cannot stand in the map's texts either.
    for (char& c : out.text) {
        if (c == 0) {
            c = '?';
            out.exact = false;
        }
    }
    return out;
}

std::string hex_bytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string readable(const cp932_converter& c, const std::string& bytes) {
    utf8_text t = c.convert(bytes);
    if (t.exact) return t.text;
    return t.text + " {" + hex_bytes(bytes) + "}";
}

void append_readable(std::string& out, std::string_view bytes, const cp932_converter& c) {
    bool exact = true;
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80 && b != 0) {
            out += static_cast<char>(b);
            ++at;
            continue;
        }
        if (b == 0) {  // as convert writes it
            out += '?';
            exact = false;
            ++at;
            continue;
        }
        const cp932_converter::character ch = c.convert_character(bytes, at);
        if (ch.taken == 0) {
            out += "\xEF\xBF\xBD";
            exact = false;
            ++at;
            continue;
        }
        out.append(ch.utf8, ch.size);
        at += ch.taken;
    }
    if (exact) return;
    static const char digits[] = "0123456789abcdef";
    out += " {";
    for (char ch : bytes) {
        out += digits[static_cast<unsigned char>(ch) >> 4];
        out += digits[static_cast<unsigned char>(ch) & 15];
    }
    out += '}';
}

}  // namespace vmap
