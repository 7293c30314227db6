#include "host/text_input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "host/paths.h"

namespace {

constexpr unsigned char end_of_file_mark = 0x1A;

// Drops every CR that stands directly before a LF in block[0, length) and
// returns the new length. A CR in the last position waits for the next block
// unless the file has ended.
size_t drop_cr_before_lf(text_input& in, size_t length) {
    unsigned char* b = in.block;
    unsigned char* cr = static_cast<unsigned char*>(std::memchr(b, '\r', length));
    if (cr == nullptr) return length;
    size_t o = static_cast<size_t>(cr - b);
    size_t i = o;
    while (i < length) {
        if (b[i] != '\r') {
            b[o++] = b[i++];
            continue;
        }
        if (i + 1 < length) {
            if (b[i + 1] != '\n') b[o++] = '\r';
        } else if (in.at_end) {
            b[o++] = '\r';
        } else {
            in.held_cr = true;
        }
        ++i;
    }
    return o;
}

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
        in.end = drop_cr_before_lf(in, length);
    }
    return in.end > 0;
}

}  // namespace

bool open_text_input(text_input& in, const char* name) {
    int fd = open_for_reading(name);
    if (fd < 0) return false;
    attach_text_input(in, fd);
    return true;
}

void attach_text_input(text_input& in, int fd) {
    in.fd = fd;
    in.pos = 0;
    in.end = 0;
    in.at_end = false;
    in.held_cr = false;
}

int read_text_line(text_input& in, unsigned char* line) {
    int n = 0;
    while (n < text_read_max) {
        if (in.pos == in.end && (in.at_end || !fill_block(in))) break;
        size_t avail = in.end - in.pos;
        size_t room = static_cast<size_t>(text_read_max - n);
        if (avail > room) avail = room;
        const unsigned char* from = in.block + in.pos;
        const void* lf = std::memchr(from, '\n', avail);
        size_t take = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - from) + 1 : avail;
        std::memcpy(line + n, from, take);
        n += static_cast<int>(take);
        in.pos += take;
        if (lf) break;
    }
    line[n] = 0;
    return n;
}

void close_text_input(text_input& in) {
    if (in.fd >= 0) close(in.fd);
    in.fd = -1;
    in.pos = in.end = 0;
    in.at_end = true;
    in.held_cr = false;
}
