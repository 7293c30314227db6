// Text-mode reading as the original host did it: a CR directly before a LF
// is dropped, a byte 0x1A ends the file, and one read delivers at most 255
// bytes, up to and including the next LF. A read error ends the file like
// its end. Each text_input owns one open file and its block buffer.
#pragma once

#include <cstddef>

constexpr size_t input_block_size = 128 * 1024;
// Bytes behind the block that may be read (never written, never data): a
// search reading a line in place a few lanes at a time stays within them.
constexpr size_t input_block_room = 32;
static_assert(input_block_room >= 15, "the LF search reads up to 15 bytes past the window");
constexpr int text_read_max = 255;

struct text_input {
    int fd = -1;
    size_t pos = 0;         // next unread byte of block
    size_t end = 0;         // end of the valid bytes of block
    bool at_end = true;     // nothing more will come from fd
    bool held_cr = false;   // block ended in a CR whose follower is unknown
    // A line holding a zero byte is longer than its string: where the next
    // zero byte stands in block (end: none), found once for each block, and
    // whether the last line read holds one.
    size_t next_zero = 0;
    bool line_holds_zero = false;
    unsigned char block[input_block_size + input_block_room];
};

// Opens name for reading (host path rules, directories refused).
// Returns false with errno set.
bool open_text_input(text_input& in, const char* name);

// Starts reading an already open descriptor; close_text_input closes it.
void attach_text_input(text_input& in, int fd);

// Reads one line into line (room for text_read_max + 1 bytes), terminated by
// a zero byte. Returns the number of bytes stored; 0 at the end of the file.
// Unless in.line_holds_zero, that is also the line's string length.
int read_text_line(text_input& in, unsigned char* line);

// Takes the next line without copying it when it stands whole in the block,
// its LF included, and fits in one read: *bytes points at it there, and the
// return is what read_text_line would return. Of those bytes the last is a
// LF in the stored line; in the block it may be the CR before the LF. Valid
// until the next read. Returns 0 (nothing taken) for any other line.
int take_line_in_place(text_input& in, const unsigned char** bytes);

void close_text_input(text_input& in);
