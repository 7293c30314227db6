// Text-mode reading as the original host did it: a CR directly before a LF
// is dropped, a byte 0x1A ends the file, and one read delivers at most 255
// bytes, up to and including the next LF. A read error ends the file like
// its end. Each text_input owns one open file and its block buffer.
#pragma once

#include <cstddef>

constexpr size_t input_block_size = 128 * 1024;
constexpr int text_read_max = 255;

struct text_input {
    int fd = -1;
    size_t pos = 0;         // next unread byte of block
    size_t end = 0;         // end of the valid bytes of block
    bool at_end = true;     // nothing more will come from fd
    bool held_cr = false;   // block ended in a CR whose follower is unknown
    unsigned char block[input_block_size];
};

// Opens name for reading (host path rules, directories refused).
// Returns false with errno set.
bool open_text_input(text_input& in, const char* name);

// Starts reading an already open descriptor; close_text_input closes it.
void attach_text_input(text_input& in, int fd);

// Reads one line into line (room for text_read_max + 1 bytes), terminated by
// a zero byte. Returns the number of bytes stored; 0 at the end of the file.
int read_text_line(text_input& in, unsigned char* line);

void close_text_input(text_input& in);
