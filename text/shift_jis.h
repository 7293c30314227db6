// Shift-JIS (code page 932) byte rules shared by every routine that handles
// names and comment texts: the lead-byte predicate and the bounded copy that
// never leaves half of a double-byte character.
#pragma once

#include <cstddef>

// A byte 0x81-0x9F or 0xE0-0xFC begins a two-byte character; its partner is
// taken along unexamined. Every other byte, half-width katakana included, is
// a character of its own.
constexpr bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Copies the zero-terminated src into dest (dest_size bytes), cut to
// dest_size - 1 bytes at most. A cut never keeps a lead byte whose partner
// falls off; a lead byte whose partner is src's terminator is kept. With
// dest_size 0 nothing is written. Returns the number of bytes stored.
size_t copy_bounded(char* dest, size_t dest_size, const char* src);
