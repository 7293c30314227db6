#include "scan/copy_members.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "driver/stops.h"
#include "host/console.h"
#include "host/directory_listings.h"
#include "host/paths.h"
#include "host/system_error.h"
#include "host/text_input.h"
#include "scan/member_memo.h"
#include "scan/scanner.h"
#include "scan/texts.h"
#include "source_text/comments.h"
#include "source_text/keywords.h"
#include "source_text/line_reader.h"
#include "source_text/shift_jis.h"

const char* const member_extensions[member_extension_count] = {"", ".CPY", ".CBL"};

bool member_host_name(char (&host_name)[path_max], const char* bare, const char* extension) {
    char name[path_max];
    if (!join_names(name, copy_dir, bare, extension)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return host_path(host_name, name);
}

namespace {

text_input member_input;
unsigned char member_line[line_buffer_size];

const char* as_text(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

// The member name with its quotes left out, wherever they stand.
void unquoted_name(char (&bare)[word_size], const char* member) {
    size_t o = 0;
    for (size_t i = 0; member[i] != 0 && o + 1 < sizeof bare; ++i)
        if (member[i] != '"' && member[i] != '\'') bare[o++] = member[i];
    bare[o] = 0;
}

// Opens one of the member's names: exactly as spelled, or else, when that
// spelling does not exist, an entry of its directory that matches it without
// regard to case. Only a regular file opens (host/paths.h). Returns the descriptor (opened: the host path it was
// opened by) or -1; exact_error receives the error of the exact attempt.
int open_member_name(const char* bare, const char* extension, int* exact_error, char (&opened)[path_max]) {
    if (!member_host_name(opened, bare, extension)) {
        *exact_error = ENAMETOOLONG;
        return -1;
    }
    int fd = open_member_file(opened);
    if (fd >= 0) return fd;
    *exact_error = errno;
    if (errno != ENOENT) return -1;
    char found[path_max];
    if (!find_case_blind(found, opened)) return -1;
    std::memcpy(opened, found, sizeof opened);
    return open_member_file(opened);
}

// Reads the member to its first comment line that carries text. Returns
// whether it found one.
bool read_member_title(char* title) {
    unsigned char* line = member_line;
    while (int got = read_text_line(member_input, line)) {
        int length = trim_trailing(line, string_length(line, got, member_input.line_holds_zero));
        if (length <= shortest_useful_length) continue;
        if (line[indicator_index] != '*' || line[text_index] == '#') continue;
        if (normalise_comment(line, length) <= text_index) continue;
        if (is_listing_directive(line + text_index)) continue;
        std::snprintf(title, pending_size, "[%.*s]", pending_size - 3, as_text(line + text_index));
        return true;
    }
    return false;
}

[[noreturn]] void missing_member_stop() { stop_run(status_copy_missing); }

void report_missing_member(const char* bare, int error) {
    std::fprintf(error_stream(), FORMAT_OPEN_MEMBER_FAILED, TEXT_COPY_MEMBER_LABEL);
    errno = error;
    report_system_error(copy_dir, bare);
    if (copy_stop_flag == 1) missing_member_stop();
}

}  // namespace

void lookup_copy_title(char* title, const char* member) {
    char bare[word_size];
    unquoted_name(bare, member);
    if (const member_memo* m = recall_member(bare)) {
        if (!m->found) {
            report_missing_member(bare, ENOENT);
        } else if (m->title != nullptr) {
            copy_bounded(title, pending_size, m->title);
        }
        return;
    }
    int errors[member_extension_count] = {};
    char opened[path_max];
    int fd = -1;
    size_t tried = 0;
    for (; tried < member_extension_count; ++tried) {
        fd = open_member_name(bare, member_extensions[tried], &errors[tried], opened);
        if (fd >= 0) break;
    }
    member_memo* m = remember_member(bare, tried, errors, fd, opened);
    if (fd < 0) {
        report_missing_member(bare, errors[member_extension_count - 1]);
        return;
    }
    attach_text_input(member_input, fd);
    bool has_title = read_member_title(title);
    remember_title(m, has_title ? title : nullptr);
    close_text_input(member_input);
}

void copy_step(const unsigned char* line, int length, int copy_at) {
    extract_word(scan_word, line, length, copy_at + 6);
    const char* member = as_text(scan_word);
    lookup_copy_title(pending_comment, member);
    size_t end = add_doc_text(0, TEXT_PARTS_LINE_OPEN);
    end = add_doc_text(end, member);
    size_t name_length = std::strlen(member);
    if (name_length < parts_name_width) end = add_doc_blanks(end, parts_name_width - name_length);
    end = add_doc_text(end, TEXT_PARTS_LINE_MIDDLE);
    end = add_doc_text(end, pending_comment);
    write_doc_bytes(doc_text, add_doc_text(end, "\n"));
    pending_comment[0] = 0;
}
