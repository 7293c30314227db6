// The fuzzer's bytes as a stream of choices: each call takes the next byte,
// 0 once the bytes run out, so every choice ends in its smallest form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cobol_fuzz {

struct byte_source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;

    uint8_t next() { return at < size ? data[at++] : 0; }
    // A number in [0, n).
    int below(int n) { return n <= 1 ? 0 : next() % n; }
    // True about once in `in` (never once the bytes have run out).
    bool chance(int in) {
        const uint8_t b = next();
        return b != 0 && b % in == 0;
    }
};

// CP932 lead bytes, counted here on their own so the target does not lean
// on the routines it checks.
inline bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace cobol_fuzz
