#include "scan/copy_members.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "driver/stops.h"
#include "host/directory_listings.h"
#include "host/paths.h"
#include "host/system_error.h"
#include "host/text_input.h"
#include "scan/scanner.h"
#include "scan/texts.h"
#include "source_text/comments.h"
#include "source_text/keywords.h"
#include "source_text/line_reader.h"
#include "source_text/shift_jis.h"
#include "source_text/text_hash.h"

namespace {

text_input member_input;
unsigned char member_line[line_buffer_size];

const char* const member_extensions[] = {"", ".CPY", ".CBL"};

const char* as_text(const unsigned char* bytes) { return reinterpret_cast<const char*>(bytes); }

// The member name with its quotes left out, wherever they stand.
void unquoted_name(char (&bare)[word_size], const char* member) {
    size_t o = 0;
    for (size_t i = 0; member[i] != 0 && o + 1 < sizeof bare; ++i)
        if (member[i] != '"' && member[i] != '\'') bare[o++] = member[i];
    bare[o] = 0;
}

// The member's name with one of its extensions, as this host opens it;
// false (errno set) when it does not fit.
bool member_host_name(char (&host_name)[path_max], const char* bare, const char* extension) {
    char name[path_max];
    int written = std::snprintf(name, sizeof name, "%s%s%s", copy_dir, bare, extension);
    if (written < 0 || static_cast<size_t>(written) >= sizeof name) {
        errno = ENAMETOOLONG;
        return false;
    }
    return host_path(host_name, name);
}

// Opens one of the member's names: exactly as spelled, or else, when that
// spelling does not exist, an entry of its directory that matches it without
// regard to case. Returns the descriptor (opened: the host path it was
// opened by) or -1; exact_error receives the error of the exact attempt.
int open_member_name(const char* bare, const char* extension, int* exact_error, char (&opened)[path_max]) {
    if (!member_host_name(opened, bare, extension)) {
        *exact_error = ENAMETOOLONG;
        return -1;
    }
    int fd = open_host_file(opened);
    if (fd >= 0) return fd;
    *exact_error = errno;
    if (errno != ENOENT) return -1;
    char found[path_max];
    if (!find_case_blind(found, opened)) return -1;
    std::memcpy(opened, found, sizeof opened);
    return open_host_file(opened);
}

// The outcome of earlier lookups, so that a member named again and again
// is not opened and read each time. An outcome is kept only when it follows
// from the member directory's kept listing (no earlier extension's name
// exists in any spelling) and from a member file unchanged for two seconds;
// it is used again only while the listing's and the file's stamps stay as
// they were, and then the lookup would do exactly the same. The stamps are
// compared once per source: while a source is scanned the program changes
// no directory and no file but its document, which is never kept here
// (a change by another process meanwhile is seen as if made a little
// later).
constexpr int memo_max = 4096;
constexpr int memo_slots = 8192;  // a power of two, twice memo_max
constexpr size_t memo_pool_size = 256 * 1024;

struct member_memo {
    const char* key;         // copy_dir + bare name, in memo_pool
    const char* opened;      // the host path the member was opened by, in memo_pool
    file_stamp directory;    // the member directory's kept listing
    file_stamp file;         // the member file
    const char* title;       // in memo_pool; nullptr: the member has none
    bool found;              // false: no name of the member exists
    bool complete;           // the title is in (or there is none)
    int checked_source;      // the source_count when the stamps were last compared
};

int source_count = 0;  // sources begun; stamps compared in an earlier one are compared again

// The last member directory whose kept listing was looked at, in which source.
char checked_dir[path_max] = "";
file_stamp checked_dir_stamp;
bool checked_dir_kept = false;
int checked_dir_source = -1;

member_memo memos[memo_max];
int memo_count = 0;
int memo_slot[memo_slots];  // memo index + 1; 0: empty
char memo_pool[memo_pool_size];
size_t memo_pool_used = 0;

// The slot of key, or the empty slot where it would go.
int memo_slot_of(const char* key) {
    int slot = static_cast<int>(hash_text(key) & (memo_slots - 1));
    while (memo_slot[slot] != 0 && std::strcmp(memos[memo_slot[slot] - 1].key, key) != 0)
        slot = (slot + 1) & (memo_slots - 1);
    return slot;
}

const char* pool_copy(const char* text) {
    size_t length = std::strlen(text) + 1;
    if (memo_pool_used + length > sizeof memo_pool) return nullptr;
    char* copy = memo_pool + memo_pool_used;
    std::memcpy(copy, text, length);
    memo_pool_used += length;
    return copy;
}

// The key of the member: false when it does not fit.
bool memo_key(char (&key)[path_max], const char* bare) {
    int written = std::snprintf(key, sizeof key, "%s%s", copy_dir, bare);
    return written >= 0 && static_cast<size_t>(written) < sizeof key;
}

bool member_directory_stamp(file_stamp& stamp, const char* bare) {
    char host_name[path_max];
    char dir[path_max];
    if (!member_host_name(host_name, bare, member_extensions[0])) return false;
    directory_part(dir, host_name);
    if (checked_dir_source != source_count || std::strcmp(dir, checked_dir) != 0) {
        copy_bounded(checked_dir, sizeof checked_dir, dir);
        checked_dir_kept = kept_listing_stamp(dir, checked_dir_stamp);
        checked_dir_source = source_count;
    }
    stamp = checked_dir_stamp;
    return checked_dir_kept;
}

// Whether the stamp is that of the open document (opened before the source
// began, so its identity is looked up once per source).
bool is_document(const file_stamp& stamp) {
    static file_stamp document;
    static bool document_known = false;
    static int document_source = -1;
    if (document_source != source_count) {
        document_known = document_stream != nullptr && stamp_of_open_file(fileno(document_stream), document);
        document_source = source_count;
    }
    return document_known && document.dev == stamp.dev && document.ino == stamp.ino;
}

// The memo of the member when it still holds, else nullptr.
const member_memo* recall_member(const char* bare) {
    char key[path_max];
    if (memo_count == 0 || !memo_key(key, bare)) return nullptr;
    int slot = memo_slot_of(key);
    if (memo_slot[slot] == 0) return nullptr;
    member_memo& m = memos[memo_slot[slot] - 1];
    if (!m.complete) return nullptr;
    if (m.checked_source == source_count) return &m;
    file_stamp now;
    if (!member_directory_stamp(now, bare) || !same_stamp(now, m.directory)) return nullptr;
    if (m.found && (!stamp_of(m.opened, now) || !same_stamp(now, m.file) || is_document(now))) return nullptr;
    m.checked_source = source_count;
    return &m;
}

// Keeps the outcome of a lookup that opened the member by its name with
// extension number tried (fd, by the host path opened), or found no name
// (tried past the last extension), when it may be kept. The caller adds
// the title once it is read. Returns the memo or nullptr.
member_memo* remember_member(const char* bare, size_t tried, const int* errors, int fd, const char* opened) {
    char key[path_max];
    if (!memo_key(key, bare)) return nullptr;
    int slot = memo_slot_of(key);
    if (memo_slot[slot] == 0 && memo_count == memo_max) return nullptr;
    file_stamp directory;
    if (!member_directory_stamp(directory, bare)) return nullptr;
    for (size_t j = 0; j < tried; ++j) {
        char host_name[path_max];
        char found[path_max];
        if (errors[j] != ENOENT || !member_host_name(host_name, bare, member_extensions[j]) ||
            find_case_blind(found, host_name))
            return nullptr;
    }
    file_stamp file = {};
    const bool found = fd >= 0;
    if (found && (!stamp_of_open_file(fd, file) || !is_settled(file) || is_document(file))) return nullptr;
    size_t pool_mark = memo_pool_used;
    const char* key_copy = pool_copy(key);
    const char* opened_copy = found ? pool_copy(opened) : "";
    if (key_copy == nullptr || opened_copy == nullptr) {
        memo_pool_used = pool_mark;
        return nullptr;
    }
    // A memo that no longer held is replaced.
    if (memo_slot[slot] == 0) memo_slot[slot] = ++memo_count;
    member_memo& m = memos[memo_slot[slot] - 1];
    m.key = key_copy;
    m.opened = opened_copy;
    m.directory = directory;
    m.file = file;
    m.found = found;
    m.title = nullptr;
    m.complete = !found;
    m.checked_source = source_count;
    return &m;
}

// Reads the member to its first comment line that carries text. Returns
// whether it found one.
bool read_member_title(char* title) {
    unsigned char* line = member_line;
    while (int got = read_text_line(member_input, line)) {
        const void* zero = std::memchr(line, 0, static_cast<size_t>(got) + 1);
        int length = static_cast<int>(static_cast<const unsigned char*>(zero) - line);
        length = trim_trailing(line, length);
        if (length <= shortest_useful_length) continue;
        if (line[indicator_index] != '*' || line[text_index] == '#') continue;
        if (normalise_comment(line, length) <= text_index) continue;
        if (is_listing_directive(line + text_index)) continue;
        std::snprintf(title, pending_size, "[%s]", as_text(line + text_index));
        return true;
    }
    return false;
}

[[noreturn]] void missing_member_stop() { stop_run(status_copy_missing); }

void report_missing_member(const char* bare, int error) {
    std::fprintf(stderr, FORMAT_OPEN_MEMBER_FAILED, TEXT_COPY_MEMBER_LABEL);
    errno = error;
    report_system_error(copy_dir, bare);
    if (copy_stop_flag == 1) missing_member_stop();
}

}  // namespace

void forget_member_titles() {
    std::memset(memo_slot, 0, sizeof memo_slot);
    memo_count = 0;
    memo_pool_used = 0;
    checked_dir_source = -1;
}

void begin_member_source() { ++source_count; }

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
    constexpr size_t extension_count = sizeof member_extensions / sizeof member_extensions[0];
    int errors[extension_count] = {};
    char opened[path_max];
    int fd = -1;
    size_t tried = 0;
    for (; tried < extension_count; ++tried) {
        fd = open_member_name(bare, member_extensions[tried], &errors[tried], opened);
        if (fd >= 0) break;
    }
    member_memo* m = remember_member(bare, tried, errors, fd, opened);
    if (fd < 0) {
        report_missing_member(bare, errors[extension_count - 1]);
        return;
    }
    attach_text_input(member_input, fd);
    bool has_title = read_member_title(title);
    if (m != nullptr) {
        m->title = has_title ? pool_copy(title) : nullptr;
        m->complete = !has_title || m->title != nullptr;
    }
    close_text_input(member_input);
}

void copy_step(const unsigned char* line, int length) {
    static constexpr text_pattern copy_word = text_pattern_of(" COPY ");
    if (!line_may_hold(copy_word)) return;
    int at = find_pattern_in(line, length, copy_word);
    if (at < 0) return;
    extract_word(scan_word, line, length, at + 6);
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
