// Sixteen bytes at a time, in the compiler's vector type: the searches that
// run over every line (its LF, the statement words) look at lanes of bytes
// instead of calling the library for each line.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int lane_count = 16;
typedef unsigned char byte_lanes __attribute__((vector_size(lane_count)));
typedef signed char lane_flags __attribute__((vector_size(lane_count)));  // 0 or -1 each

// Lane j is the byte at + j.
inline byte_lanes load_lanes(const unsigned char* at) {
    byte_lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The flags as bits: lane j is bit j. Each half's high bits are gathered
// into its top byte by one multiplication; a host that stores the low byte
// last has its halves turned round first.
inline unsigned lane_bits_gathered(lane_flags f) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    constexpr std::uint64_t gather = 0x0002040810204081u;
    constexpr bool low_byte_first = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    std::uint64_t halves[2];
    std::memcpy(halves, &f, sizeof halves);
    if (!low_byte_first) {
        halves[0] = __builtin_bswap64(halves[0]);
        halves[1] = __builtin_bswap64(halves[1]);
    }
    const unsigned low = static_cast<unsigned>(((halves[0] & high_bits) * gather) >> 56);
    const unsigned high = static_cast<unsigned>(((halves[1] & high_bits) * gather) >> 56);
    return low | high << 8;
}

// The same; where the processor has an instruction for it, that one.
inline unsigned lane_bits(lane_flags f) {
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &f, sizeof v);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    return lane_bits_gathered(f);
#endif
}

inline bool any_lane(lane_flags f) { return lane_bits(f) != 0; }

// Index of the first byte c among bytes[0, count), or -1. Reads up to 15
// bytes past count, which the caller's buffer must hold.
inline int find_byte_in_lanes(const unsigned char* bytes, int count, unsigned char c) {
    for (int i = 0; i < count; i += lane_count) {
        const lane_flags hits = load_lanes(bytes + i) == c;
        if (!any_lane(hits)) continue;
        const int at = i + __builtin_ctz(lane_bits(hits));
        return at < count ? at : -1;
    }
    return -1;
}
