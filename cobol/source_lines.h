// Fixed reference format: a file's bytes as numbered lines, each classified
// by its indicator (column 7). Columns 1-6 are the sequence area, 8-72 areas
// A and B; what stands after column 72 is ignored.
//
// Free format: no sequence or indicator area, the text from column 1 up to
// column 255; "*>" begins a comment, a whole line's when it comes first.
// >>SOURCE [FORMAT] [IS] FREE|FIXED (and $SET SOURCEFORMAT"FREE") sets the
// format from the next line on; format_settings gives the first line's.
//
// The right margin: by default a line keeps its first 72 bytes. With
// ibm_columns it is counted as the core's IBM column rule counts it
// (text/line_reader.h: apply_ibm_columns): each shift into and out of a
// run of double-byte characters takes a column of its own, so a line with
// Japanese text keeps fewer bytes. Unlike the core's cut, a pair that would
// cross the margin is dropped whole, never halved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/limits.h"

namespace cobol {

struct format_settings {
    bool ibm_columns = false;  // -T ibm
    bool debug_lines = false;  // D/d lines are code, not comments
    bool hit_columns = false;  // -T hit: comment texts begin in column 9 (descriptions)
    bool free_format = false;  // the format from the first line on (>>SOURCE changes it)
};

enum class line_kind {
    blank,          // nothing after the sequence area
    code,           // indicator blank (or a debugging line read as code)
    continuation,   // indicator "-"
    comment,        // indicator "*" or "/"
    debug_comment,  // indicator "D"/"d", not read as code
    directive,      // compiler-directing: PROCESS, CBL, ">>", "$"
};

struct source_line {
    int number = 0;  // 1-based
    line_kind kind = line_kind::blank;
    // Columns 1-72 once tabs are expanded and the margin is applied; for
    // code lines the text proper begins at area_index. It points into its
    // file_lines' text_bytes. A free-format line's text is put after
    // area_index blanks, so that it begins there too.
    std::string_view text;
    bool free_form = false;
};

constexpr size_t area_index = 7;       // column 8
constexpr size_t area_b_index = 11;    // column 12
constexpr size_t right_margin = 72;
constexpr size_t free_right_margin = 255;  // free format: the last column read

// The file's lines: a line ends at LF (a CR just before it is dropped), a
// byte 0x1A ends the file, as the host's text mode reads it.
std::vector<std::string_view> split_lines(std::string_view bytes);

// Tabs stop every 8 columns (columns 9, 17, ...). A CP932 pair is copied as
// a unit, its second byte unexamined.
std::string expand_tabs(std::string_view line);

// Columns 1-72 of the line, by the default or the IBM count: always the
// line's start, margin_length bytes of it.
std::string cut_at_margin(std::string_view line, bool ibm_columns);
size_t margin_length(std::string_view line, bool ibm_columns);

// The same by walking the line's bytes whatever its length: the plain form
// the test holds margin_length's shortcut to.
size_t margin_length_by_walk(std::string_view line, bool ibm_columns);

// The format a >>SOURCE or $SET SOURCEFORMAT directive sets: 1 free,
// 0 fixed, -1 when the directive sets none.
int source_format_of(std::string_view directive);

// Column 7's indicator ("" lines shorter than 7 have a blank one).
char indicator_of(std::string_view text);

struct directive_note {
    int line = 0;
    std::string text;  // the directive as written, blanks trimmed
};

// A file's lines hold their texts back to back in one buffer, so that
// reading them walks memory in order. The lines point into the buffer:
// file_lines moves (the buffer with it) but is never copied.
struct file_lines {
    file_lines() = default;
    file_lines(file_lines&&) = default;
    file_lines& operator=(file_lines&&) = default;
    file_lines(const file_lines&) = delete;
    file_lines& operator=(const file_lines&) = delete;

    std::vector<source_line> lines;
    std::vector<directive_note> directives;
    std::vector<char> text_bytes;
};

// Reads a file's bytes into classified lines; diagnostics (unknown
// indicators, the line bound) are located in file.
file_lines read_source_lines(std::string_view bytes, const format_settings& format, const reading_limits& limits,
                             int file, diagnostic_list& diagnostics);

// The same into out, whose vectors are reused: reading many sources one
// after another allocates little.
void read_source_lines_into(std::string_view bytes, const format_settings& format, const reading_limits& limits,
                           int file, diagnostic_list& diagnostics, file_lines& out);

}  // namespace cobol
