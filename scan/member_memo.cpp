#include "scan/member_memo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "host/directory_listings.h"
#include "scan/copy_members.h"
#include "scan/scanner.h"
#include "source_text/shift_jis.h"
#include "source_text/text_hash.h"

namespace {

constexpr int memo_max = 4096;
constexpr int memo_slots = 8192;  // a power of two, twice memo_max
constexpr size_t memo_pool_size = 256 * 1024;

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
bool memo_key(char (&key)[path_max], const char* bare) { return join_names(key, copy_dir, bare); }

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

}  // namespace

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

void remember_title(member_memo* m, const char* title) {
    if (m == nullptr) return;
    m->title = title != nullptr ? pool_copy(title) : nullptr;
    m->complete = title == nullptr || m->title != nullptr;
}

void forget_member_titles() {
    std::memset(memo_slot, 0, sizeof memo_slot);
    memo_count = 0;
    memo_pool_used = 0;
    checked_dir_source = -1;
}

void begin_member_source() { ++source_count; }

