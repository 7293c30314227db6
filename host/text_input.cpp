#include "host/text_input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "host/paths.h"

using text_reading::line_end_within;
using text_reading::next_zero_from;
using text_reading::take_bytes;

size_t text_reading::next_zero_from(const text_input& in, size_t from) {
    const void* at = std::memchr(in.block + from, 0, in.end - from);
    return at ? static_cast<size_t>(static_cast<const unsigned char*>(at) - in.block) : in.end;
}

namespace {

constexpr unsigned char end_of_file_mark = 0x1A;

// Refills the block. Returns false when nothing more can be read. A read
// that brings only a CR held for its follower yields no byte yet, so reading
// goes on until a byte can be delivered or the file has ended.
bool fill_block(text_input& in) {
    in.pos = 0;
    in.end = 0;
    while (in.end == 0 && !in.at_end) {
        size_t start = 0;
        if (in.held_cr) {
            in.block[0] = '\r';
            in.held_cr = false;
            start = 1;
        }
        ssize_t got;
        do {
            got = read(in.fd, in.block + start, input_block_size - start);
        } while (got < 0 && errno == EINTR);
        size_t length = start;
        if (got <= 0) {
            in.at_end = true;  // the end of the file, or a read error
        } else {
            length += static_cast<size_t>(got);
            void* mark = std::memchr(in.block + start, end_of_file_mark, static_cast<size_t>(got));
            if (mark != nullptr) {
                length = static_cast<size_t>(static_cast<unsigned char*>(mark) - in.block);
                in.at_end = true;
            }
        }
        // A CR in the last position waits for the next block unless the
        // file has ended: only its follower tells whether it is dropped.
        if (length > 0 && in.block[length - 1] == '\r' && !in.at_end) {
            in.held_cr = true;
            --length;
        }
        in.end = length;
    }
    // The LF search and the copy of a line read past the valid bytes: the
    // bytes there are defined.
    std::memset(in.block + in.end, 0, input_block_room);
    in.next_zero = next_zero_from(in, 0);
    return in.end > 0;
}

}  // namespace

bool open_text_input(text_input& in, const char* name) {
    int fd = open_for_reading(name);
    if (fd < 0) return false;
    attach_text_input(in, fd);
    return true;
}

bool open_text_input_fd(text_input& in, int fd) {
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    if (refuse_directory(fd) < 0) return false;
    attach_text_input(in, fd);
    return true;
}

void attach_text_input(text_input& in, int fd) {
    in.fd = fd;
    in.next_zero = 0;
    in.pos = 0;
    in.end = 0;
    in.at_end = false;
    in.held_cr = false;
}

// The block holds the bytes as read; a CR directly before a LF is left out
// while the line is copied, so every byte is touched once.
text_line text_reading::read_line_in_steps(text_input& in, unsigned char* line) {
    int n = 0;
    bool holds_zero = false;
    while (n < text_read_max) {
        if (in.pos == in.end && (in.at_end || !fill_block(in))) break;
        const size_t avail = in.end - in.pos;
        const size_t room = static_cast<size_t>(text_read_max - n);
        const unsigned char* from = in.block + in.pos;
        size_t run, kept;
        if (line_end_within(in, room, run, kept)) {
            std::memcpy(line + n, from, kept);
            n += static_cast<int>(kept);
            line[n++] = '\n';
            take_bytes(in, run + 1, holds_zero);
            break;
        }
        // No LF fits: as many bytes as there is room for. None of them is a
        // CR to drop, as its LF would lie within the reach of the search.
        size_t take = avail < room ? avail : room;
        std::memcpy(line + n, from, take);
        n += static_cast<int>(take);
        take_bytes(in, take, holds_zero);
    }
    line[n] = 0;
    return text_line{n, holds_zero};
}

void close_text_input(text_input& in) {
    if (in.fd >= 0) close(in.fd);
    in.fd = -1;
    in.pos = in.end = 0;
    in.at_end = true;
    in.held_cr = false;
}
