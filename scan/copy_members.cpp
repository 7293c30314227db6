/*
 * Turns a COPY statement into a parts line and a model part, looking the member up to find its
 * title. copy_step takes the name from the line, and lookup_copy_title goes through the copy
 * libraries until one has the member. In each library a kept outcome is used if it still holds;
 * otherwise the names are tried, the file is read to its first comment with text, and the outcome
 * is offered to the memo. pending_comment carries the title through all of this and is emptied at
 * the end.
 */
#include "scan/copy_members.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/doc_writer.h"
#include "common/stops.h"
#include "host/console.h"
#include "host/directory_listings.h"
#include "host/paths.h"
#include "host/system_error.h"
#include "host/text_input.h"
#include "scan/statement_words.h"
#include "scan/member_memo.h"
#include "scan/scanner.h"
#include "scan/texts.h"
#include "text/comments.h"
#include "text/keywords.h"
#include "text/line_reader.h"
#include "text/bytes.h"
#include "text/shift_jis.h"

// The order is the search order, and the first must stay the bare name: the memo uses
// member_extensions[0] to find the member's directory.
const char* const member_extensions[member_extension_count] = {"", ".CPY", ".CBL"};

bool member_host_name(char (&host_name)[path_max], const char* copy_dir, const char* bare, const char* extension) {
    char name[path_max];
    if (!join_names(name, copy_dir, bare, extension)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return host_path(host_name, name);
}

// On success at the first attempt exact_error is left untouched, so the caller sets it beforehand.
// If the match without regard to case then fails to open, exact_error still holds ENOENT from the
// exact spelling.
int open_member_name(listing_cache* listings, const char* copy_dir, const char* bare, const char* extension,
                     int* exact_error, char (&opened)[path_max]) {
    if (!member_host_name(opened, copy_dir, bare, extension)) {
        *exact_error = ENAMETOOLONG;
        return -1;
    }
    int fd = open_member_file(opened);
    if (fd >= 0) return fd;
    *exact_error = errno;
    // Only a name that does not exist is searched for in another case; a file that exists but
    // cannot be opened ends the attempt with its own error.
    if (errno != ENOENT) return -1;
    char found[path_max];
    if (!find_case_blind(listings, found, opened)) return -1;
    std::memcpy(opened, found, sizeof opened);
    return open_member_file(opened);
}

bool read_member_title(copy_lookup& copies, bool hit_columns, char* title) {
    unsigned char* line = copies.member_line;
    for (text_line got; (got = read_text_line(copies.member_input, line)).length > 0;) {
        int length = trim_trailing(line, string_length(line, got.length, got.holds_zero));
        if (length <= shortest_useful_length) continue;
        // Only comment lines count, those with "*" in the indicator column, and not those whose
        // text begins with "#".
        if (line[indicator_index] != '*' || line[text_index] == '#') continue;
        if (normalise_comment(line, length, hit_columns) <= text_index) continue;
        if (is_listing_directive(line + text_index)) continue;
        // The 3 bytes held back are for "[", "]" and the closing zero, so a long text is cut but
        // keeps its bracket. The text ABC gives "[ABC]".
        std::snprintf(title, pending_size, "[%.*s]", pending_size - 3, as_text(line + text_index));
        return true;
    }
    return false;
}

namespace {

// The member name with its quotes left out, wherever they stand.
void unquoted_name(char (&bare)[word_size], const char* member) {
    size_t o = 0;
    // Stops one byte short of the buffer so that the closing zero fits; a longer name is cut.
    // 'ABC' becomes ABC.
    for (size_t i = 0; member[i] != 0 && o + 1 < sizeof bare; ++i)
        if (member[i] != '"' && member[i] != '\'') bare[o++] = member[i];
    bare[o] = 0;
}

[[noreturn]] void missing_member_stop() { stop_run(status_copy_missing); }

void report_missing_member(const settings& run, const console_sink& console, const char* copy_dir,
                           const char* bare, int error) {
    console_error(console, FORMAT_OPEN_MEMBER_FAILED, TEXT_COPY_MEMBER_LABEL);
    // Set again after console_error, which may have changed errno; report_system_error is given no
    // error code of its own.
    errno = error;
    report_system_error(console, copy_dir, bare);
    if (run.copy_stop_flag) missing_member_stop();
}

// The member in one copy library: its kept outcome, or else its names tried
// in turn (and the outcome kept). A found member's title, if it has one,
// goes into title.
member_resolution lookup_in_library(copy_lookup& copies, const settings& run, const char* copy_dir,
                                    const char* bare, char* title, char (&opened)[path_max]) {
    member_memos* memos = run.keep_lookups ? &copies.memos : nullptr;
    if (const member_memo* m = memos != nullptr ? recall_member(*memos, copy_dir, bare) : nullptr) {
        // ENOENT is the right error for a kept miss, since remember_member keeps a miss only if
        // all the names failed with it.
        if (!m->found) return member_resolution{false, "", ENOENT};
        if (m->title != nullptr) copy_bounded(title, pending_size, m->title);
        return member_resolution{true, m->opened, 0};
    }
    int errors[member_extension_count] = {};
    int fd = -1;
    size_t tried = 0;
    listing_cache* listings = memos != nullptr ? &memos->listings : nullptr;
    // After the loop tried is the index of the name that opened, which is also the number of names
    // that failed before it; it is 3 if none opened.
    for (; tried < member_extension_count; ++tried) {
        fd = open_member_name(listings, copy_dir, bare, member_extensions[tried], &errors[tried], opened);
        if (fd >= 0) break;
    }
    // Done while fd is still open, because the memo takes the file's stamp from the descriptor.
    member_memo* m = memos != nullptr ? remember_member(*memos, copy_dir, bare, tried, errors, fd, opened) : nullptr;
    if (fd < 0) return member_resolution{false, "", errors[member_extension_count - 1]};
    attach_text_input(copies.member_input, fd);
    bool has_title = read_member_title(copies, run.target == target_hit, title);
    // Completes the memo begun above; m may be nullptr when the outcome was not kept.
    if (memos != nullptr) remember_title(*memos, m, has_title ? title : nullptr);
    close_text_input(copies.member_input);
    return member_resolution{true, opened, 0};
}

}  // namespace

member_resolution lookup_copy_title(copy_lookup& copies, const settings& run, const console_sink& console,
                                    char* title, const char* member, char (&opened)[path_max]) {
    char bare[word_size];
    unquoted_name(bare, member);
    // With no copy library at all the loop does not run, and the member is reported as ENOENT with
    // an empty directory.
    member_resolution how{false, "", ENOENT};
    const char* copy_dir = "";
    for (int d = 0; d < run.copy_dir_count; ++d) {
        copy_dir = run.copy_dirs[d];
        how = lookup_in_library(copies, run, copy_dir, bare, title, opened);
        if (how.found) return how;
    }
    // The report names the last library searched, with the last error met.
    report_missing_member(run, console, copy_dir, bare, how.error);
    return how;
}

void write_parts_line(document& doc, const char* member, const char* title) {
    size_t end = add_doc_text(doc, 0, TEXT_PARTS_LINE_OPEN);
    end = add_doc_text(doc, end, member);
    size_t name_length = std::strlen(member);
    // A name that fills the width or exceeds it gets no padding; the test also keeps the unsigned
    // subtraction from wrapping round.
    if (name_length < parts_name_width) end = add_doc_blanks(doc, end, parts_name_width - name_length);
    end = add_doc_text(doc, end, TEXT_PARTS_LINE_MIDDLE);
    end = add_doc_text(doc, end, title);
    write_doc_bytes(doc, doc.doc_text, add_doc_text(doc, end, "\n"));
}

void copy_step(scanner& s, const unsigned char* line, int length, int copy_at) {
    extract_word(s.word, line, length, copy_at + keyword_length(copy_word));
    const char* member = as_text(s.word);
    char opened[path_max];
    // pending_comment goes in holding any comment still pending and comes back replaced only if
    // the member has a title, so that comment otherwise serves as the title.
    const member_resolution how = lookup_copy_title(s.copies, s.run_settings, s.console, s.pending_comment, member, opened);
    add_part(s.model, member, s.pending_comment, how);
    write_parts_line(s.doc, member, s.pending_comment);
    // Emptied only after the part and the line have used it, so that the next COPY does not
    // inherit this title.
    s.pending_comment[0] = 0;
}
