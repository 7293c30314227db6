// Text-mode reading as the original host did it: a CR directly before a LF
// is dropped, a byte 0x1A ends the file, and one read delivers at most 255
// bytes, up to and including the next LF. A read error ends the file like
// its end. Each text_input owns one open file and its block buffer.
#pragma once

#include <cstddef>
#include <cstring>

#include "text/byte_lanes.h"
#include "text/line_reader.h"

// One read delivers at most a line buffer's text.
constexpr int text_read_max = line_text_max;

constexpr size_t input_block_size = 128 * 1024;
// Bytes behind the block that may be read (never written, never data): the
// search for a line's LF reads a few lanes at a time, and a line is copied
// as text_read_max + 1 bytes from where it begins; both stay within them.
constexpr size_t input_block_room = text_read_max + 1;
static_assert(input_block_room >= 15, "the LF search reads up to 15 bytes past the window");

struct text_input {
    int fd = -1;
    size_t pos = 0;         // next unread byte of block
    size_t end = 0;         // end of the valid bytes of block
    bool at_end = true;     // nothing more will come from fd
    bool held_cr = false;   // block ended in a CR whose follower is unknown
    // A line holding a zero byte is longer than its string: where the next
    // zero byte stands in block (end: none), found once for each block.
    size_t next_zero = 0;
    unsigned char block[input_block_size + input_block_room];

    text_input() = default;
    text_input(const text_input&) = delete;
    text_input& operator=(const text_input&) = delete;
};

// One line as the reader hands it on: the bytes stored (the last a LF
// unless the line was cut at text_read_max bytes or by the end of the
// file), their count, and whether a zero byte stands among them, so that
// the line's string is shorter than its bytes.
struct text_line {
    int length;  // 0: the end of the file
    bool holds_zero;
};

// Opens name for reading (host path rules, directories refused).
// Returns false with errno set.
bool open_text_input(text_input& in, const char* name);

// The same for a descriptor the caller opened for reading: from this call
// on the text_input owns it (a refused one is closed). The same rules as by
// name: a directory is refused with EISDIR. Returns false with errno set.
bool open_text_input_fd(text_input& in, int fd);

// Starts reading an already open descriptor, unchecked; close_text_input
// closes it.
void attach_text_input(text_input& in, int fd);

// Reads one line into line (room for text_read_max + 1 bytes), terminated by
// a zero byte; the bytes after the terminator may be changed. Defined below:
// its common case is inlined into the scan.
inline text_line read_text_line(text_input& in, unsigned char* line);

// Closes the file, if one is open; the text_input can then be opened again.
void close_text_input(text_input& in);

// The steps of read_text_line (text_input.cpp).
namespace text_reading {

// Where the next zero byte stands in block at or after from (end: none).
size_t next_zero_from(const text_input& in, size_t from);

// Moves in.pos past block[in.pos, in.pos + count), which the line takes;
// notes in holds_zero whether a zero byte stands among them.
inline void take_bytes(text_input& in, size_t count, bool& holds_zero) {
    const size_t stop = in.pos + count;
    if (in.next_zero < stop) {
        holds_zero = true;
        in.next_zero = next_zero_from(in, stop);
    }
    in.pos = stop;
}

// Whether the LF that ends the line at in.pos lies within the block and
// within room stored bytes (a CR directly before it takes no room). run is
// set to the bytes before the LF, kept to those of them that are stored.
inline bool line_end_within(const text_input& in, size_t room, size_t& run, size_t& kept) {
    const unsigned char* from = in.block + in.pos;
    const size_t avail = in.end - in.pos;
    const size_t window = avail < room + 1 ? avail : room + 1;
    // Lines are short: a search in lanes costs less than a library call.
    const int lf = find_byte_in_lanes(from, static_cast<int>(window), '\n');
    if (lf < 0) return false;
    run = static_cast<size_t>(lf);
    kept = (run > 0 && from[run - 1] == '\r') ? run - 1 : run;
    return kept + 1 <= room;
}

// A line in as many steps as it takes: refills, lines cut at
// text_read_max bytes, the end of the file.
text_line read_line_in_steps(text_input& in, unsigned char* line);

}  // namespace text_reading

// Fixed-form lines hold 80 columns; 128 bytes take them with their LF.
constexpr size_t short_line_copy = 128;

inline text_line read_text_line(text_input& in, unsigned char* line) {
    // Most lines stand whole in the block, their LF included: the first step
    // of read_line_in_steps, taken here.
    size_t run, kept;
    if (in.pos < in.end && text_reading::line_end_within(in, text_read_max, run, kept)) {
        // Copies of fixed sizes take no branch on the line's length; nearly
        // every line fits the shorter one.
        if (kept < short_line_copy)
            std::memcpy(line, in.block + in.pos, short_line_copy);
        else
            std::memcpy(line, in.block + in.pos, text_read_max + 1);
        line[kept] = '\n';
        line[kept + 1] = 0;
        bool holds_zero = false;
        text_reading::take_bytes(in, run + 1, holds_zero);
        return text_line{static_cast<int>(kept) + 1, holds_zero};
    }
    return text_reading::read_line_in_steps(in, line);
}
