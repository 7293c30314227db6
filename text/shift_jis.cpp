#include "text/shift_jis.h"

#include <cstring>

size_t copy_bounded(char* dest, size_t dest_size, const char* src) {
    if (dest_size == 0) return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    size_t limit = dest_size - 1;
    // A text that fits is copied whole: only a cut needs the characters.
    size_t n = strnlen(src, limit + 1);
    if (n <= limit) {
        std::memmove(dest, src, n);
        dest[n] = 0;
        return n;
    }
    n = 0;
    while (s[n] != 0) {
        // A lead byte that ends the string (its partner is the terminator)
        // is a unit of one byte; otherwise the pair is one unit.
        size_t unit = (is_lead_byte(s[n]) && s[n + 1] != 0) ? 2 : 1;
        if (n + unit > limit) break;
        n += unit;
    }
    std::memmove(dest, src, n);
    dest[n] = 0;
    return n;
}
