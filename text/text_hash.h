// The one hash of byte strings used by the program's fixed hash indexes:
// the numbers of the names in the tables and the kept copy member
// outcomes. Eight bytes at a time; the values live only in memory, so they
// may differ from one kind of host to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The hash of text[0, length).
inline unsigned hash_bytes(const char* text, size_t length) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15u;  // odd: each step is a bijection
    std::uint64_t h = 0x84222325CBF29CE4u ^ length;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = length;
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ w) * multiplier;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    for (size_t i = 0; i < n; ++i) tail |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    h = (h ^ tail) * multiplier;
    return static_cast<unsigned>(h ^ (h >> 32));
}

// The hash of the zero-terminated text.
inline unsigned hash_text(const char* text) { return hash_bytes(text, std::strlen(text)); }
