// Helpers for the text-routine tables: byte strings from hex and an escaped
// form of bytes for failure messages, so a wrong byte is visible.
#pragma once

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

// "8A BF 20" -> the bytes 8A BF 20. Pairs of hex digits, blanks between.
inline std::string hex(const char* pairs) {
    std::string out;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = pairs; *p != 0; ++p) {
        char c = *p;
        int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0) continue;
        value = value * 16 + static_cast<unsigned>(d);
        if (++digits == 2) {
            out += static_cast<char>(value);
            value = 0;
            digits = 0;
        }
    }
    return out;
}

// Printable ASCII as is (backslash doubled), every other byte as \xNN,
// the whole in quotes.
inline std::string escaped(const unsigned char* bytes, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = bytes[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        }
    }
    return out + "\"";
}

inline std::string escaped(const std::string& s) {
    return escaped(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// A line of want bytes made of pieces picked at random, the last one cut.
template <size_t count>
std::string random_line(std::mt19937& random, const char* const (&pieces)[count], size_t want) {
    std::string line;
    while (line.size() < want) line += pieces[random() % count];
    line.resize(want);
    return line;
}
