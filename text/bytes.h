// Small helpers for byte strings: a line buffer read as a C string, and the
// length of a keyword taken from its own text, so that no length is typed
// by hand.
#pragma once

#include <cstddef>

inline const char* as_text(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

// The number of bytes of a keyword written as a string literal.
template <size_t size>
constexpr int keyword_length(const char (&)[size]) {
    return static_cast<int>(size - 1);
}
