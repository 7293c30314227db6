/*
 * Measures, trims and cuts one zero-terminated line in place. The column cut works on a copy where
 * marks around double-byte runs take up columns, then writes it back without them. It returns no
 * length, so a length measured earlier may be stale.
 */
#include "text/line_reader.h"

#include <cstring>

#include "text/shift_jis.h"

namespace {

constexpr unsigned char shift_in = 0x1E;   // before a double-byte run
constexpr unsigned char shift_out = 0x1F;  // after a double-byte run

// Each source byte adds at most one mark, so twice the line is enough.
constexpr int marked_size = 2 * line_buffer_size;

// Builds the marked copy of line; returns its length.
int mark_shifts(const unsigned char* line, unsigned char* marked) {
    int o = 0;
    bool in_run = false;
    for (int i = 0; line[i] != 0;) {
        unsigned char c = line[i];
        if (is_lead_byte(c)) {
            // A mark already in the source was copied as an ordinary byte and is not doubled.
            if (!in_run && (i == 0 || line[i - 1] != shift_in)) marked[o++] = shift_in;
            marked[o++] = c;
            if (line[i + 1] == 0) break;  // the partner is the terminator
            marked[o++] = line[i + 1];
            i += 2;
            in_run = true;
            continue;
        }
        // Comes before the line feed test, so a run that ends the line still gets its closing
        // column.
        if (in_run && c != shift_out) marked[o++] = shift_out;
        if (c == '\n') break;
        marked[o++] = c;
        ++i;
        in_run = false;
    }
    return o;
}

}  // namespace

int string_length(const unsigned char* line, int got, bool may_hold_zero) {
    if (!may_hold_zero) return got;
    // The extra byte takes in the terminator at line[got], so the search always finds a zero.
    const void* zero = std::memchr(line, 0, static_cast<size_t>(got) + 1);
    return static_cast<int>(static_cast<const unsigned char*>(zero) - line);
}

int trim_trailing(unsigned char* line, int length) {
    if (length <= 0) return length;
    int k = length - 1;
    while (k >= 0 && (line[k] == ' ' || line[k] == '\n')) line[k--] = 0;
    return k + 1;
}

void apply_ibm_columns(unsigned char* line) {
    unsigned char marked[marked_size];
    int length = mark_shifts(line, marked);
    // 69 single bytes and two pairs make 74 columns; the cut drops the second pair, leaving 71
    // bytes.
    if (length > ibm_right_margin) length = ibm_right_margin;

    int o = 0;
    for (int i = 0; i < length;) {
        unsigned char c = marked[i];
        if (is_lead_byte(c)) {
            line[o++] = c;
            if (i + 1 < length) line[o++] = marked[i + 1];
            i += 2;
            continue;
        }
        if (c != shift_in && c != shift_out) line[o++] = c;
        ++i;
    }
    line[o] = 0;
}
