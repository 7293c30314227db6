// CP932 bytes to UTF-8 text for the map's outputs. A byte that does not
// convert becomes U+FFFD in the text; the caller keeps the raw bytes in
// hex beside it (hex_bytes), so nothing is lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vmap {

struct utf8_text {
    std::string text;
    bool exact = true;  // every byte converted
};

class cp932_converter {
public:
    cp932_converter();
    ~cp932_converter();
    cp932_converter(const cp932_converter&) = delete;
    cp932_converter& operator=(const cp932_converter&) = delete;

    utf8_text convert(const std::string& bytes) const;

    // The character at bytes[at] (at < bytes.size()), as convert reads it:
    // its UTF-8 (size bytes) and how many bytes it took, 2 for a lead byte
    // and the byte after it that convert together; taken 0 when the byte at
    // at does not convert, alone or with the byte after it. A zero byte is
    // itself here.
    struct character {
        size_t taken = 0;
        size_t size = 0;
        char utf8[4] = {0, 0, 0, 0};
    };
    character convert_character(std::string_view bytes, size_t at) const;
    // The same through iconv alone: the reference form of convert, whose
    // fast path (text of single-byte ASCII only) a test holds to it.
    utf8_text convert_by_iconv(const std::string& bytes);

private:
    // What iconv makes of one byte, or of a lead byte and the byte after
    // it: its UTF-8 bytes, or that it does not convert (size -1) or, for a
    // lone byte, that it needs a second one (size -2).
    struct code {
        signed char size = -1;
        char bytes[4] = {0, 0, 0, 0};
    };
    code iconv_code(const char* in, size_t size);
    void* cd_;
    // The table of every single byte and every pair after a lead byte,
    // made with iconv once: text beyond ASCII is converted through it.
    code single_[256];
    short lead_row_[256];      // the row of a lead byte in pairs_, or -1
    std::vector<code> pairs_;  // 256 codes per lead byte
};

// A byte 0x81-0x9F or 0xE0-0xFC begins a CP932 double-byte character; the
// byte after it is its partner, whatever it is.
constexpr bool is_cp932_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Plain ASCII without a zero byte: text that is its own UTF-8. Eight bytes
// at a time; and the same a byte at a time, the plain form the test holds
// it to.
bool is_plain_ascii(std::string_view bytes);
bool is_plain_ascii_by_bytes(std::string_view bytes);

// "41 42" style is not used: two lower-case hex digits per byte, no blanks.
std::string hex_bytes(const std::string& bytes);

// The text when it converted exactly, else the text with " {hex}" after it:
// the readable form for pages, where one string must carry both.
std::string readable(const cp932_converter& c, const std::string& bytes);
// The same appended to out, character by character (no temporaries).
void append_readable(std::string& out, std::string_view bytes, const cp932_converter& c);

}  // namespace vmap
