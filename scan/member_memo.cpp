/*
 * Keeps the outcomes of member lookups, found or missing, and hands one back only while the file
 * system still agrees with it. remember_member stores an outcome with the stamps of its directory
 * and file, remember_title completes it, and recall_member compares the stamps again, once per
 * source. begin_member_source starts a new source by raising source_count, which makes the earlier
 * checks stale. Texts live in a fixed pool, so the pointers handed out stay valid.
 */
#include "scan/member_memo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/directory_listings.h"
#include "scan/copy_members.h"
#include "text/shift_jis.h"
#include "text/text_hash.h"

namespace {

// The slot of key, or the empty slot where it would go.
int memo_slot_of(const member_memos& memo, const char* key) {
    int slot = static_cast<int>(hash_text(key) & (memo_slots - 1));
    // memo_slot holds the memo's index plus one, leaving 0 for an empty slot. The probe for a new
    // key stops only at an empty slot, so memo_slots must stay greater than memo_max.
    while (memo.memo_slot[slot] != 0 && std::strcmp(memo.memos[memo.memo_slot[slot] - 1].key, key) != 0)
        slot = (slot + 1) & (memo_slots - 1);
    return slot;
}

const char* pool_copy(member_memos& memo, const char* text) {
    size_t length = std::strlen(text) + 1;
    if (memo.memo_pool_used + length > sizeof memo.memo_pool) return nullptr;
    char* copy = memo.memo_pool + memo.memo_pool_used;
    std::memcpy(copy, text, length);
    memo.memo_pool_used += length;
    return copy;
}

// The key of the member: false when it does not fit.
bool memo_key(char (&key)[path_max], const char* copy_dir, const char* bare) {
    return join_names(key, copy_dir, bare);
}

bool member_directory_stamp(member_memos& memo, file_stamp& stamp, const char* copy_dir, const char* bare) {
    char host_name[path_max];
    char dir[path_max];
    if (!member_host_name(host_name, copy_dir, bare, member_extensions[0])) return false;
    directory_part(dir, host_name);
    // The last directory's stamp is reused within a source, so a run of members from one directory
    // asks for it once. A failed check is remembered as well.
    if (memo.checked_dir_source != memo.source_count || std::strcmp(dir, memo.checked_dir) != 0) {
        copy_bounded(memo.checked_dir, sizeof memo.checked_dir, dir);
        memo.checked_dir_kept = kept_listing_stamp(memo.listings, dir, memo.checked_dir_stamp);
        memo.checked_dir_source = memo.source_count;
    }
    stamp = memo.checked_dir_stamp;
    return memo.checked_dir_kept;
}

// Whether the stamp is that of the open document.
bool is_document(member_memos& memo, const file_stamp& stamp) {
    if (memo.document_source != memo.source_count) {
        memo.document_known = memo.document_fd >= 0 && stamp_of_open_file(memo.document_fd, memo.document);
        memo.document_source = memo.source_count;
    }
    // Compares device and inode, the file's identity, and not its contents. A member that is the
    // document itself is not kept, as writing the document changes it.
    return memo.document_known && memo.document.dev == stamp.dev && memo.document.ino == stamp.ino;
}

}  // namespace

const member_memo* recall_member(member_memos& memo, const char* copy_dir, const char* bare) {
    char key[path_max];
    if (memo.memo_count == 0 || !memo_key(key, copy_dir, bare)) return nullptr;
    int slot = memo_slot_of(memo, key);
    if (memo.memo_slot[slot] == 0) return nullptr;
    member_memo& m = memo.memos[memo.memo_slot[slot] - 1];
    // A memo is incomplete until its title is settled, and stays so if the title did not fit in
    // the pool.
    if (!m.complete) return nullptr;
    if (m.checked_source == memo.source_count) return &m;
    file_stamp now;
    if (!member_directory_stamp(memo, now, copy_dir, bare) || !same_stamp(now, m.directory)) return nullptr;
    // The order matters: stamp_of overwrites now, which held the directory's stamp, with the
    // file's, and the two tests after it use that.
    if (m.found && (!stamp_of(m.opened, now) || !same_stamp(now, m.file) || is_document(memo, now)))
        return nullptr;
    m.checked_source = memo.source_count;
    return &m;
}

member_memo* remember_member(member_memos& memo, const char* copy_dir, const char* bare, size_t tried,
                             const int* errors, int fd, const char* opened) {
    char key[path_max];
    if (!memo_key(key, copy_dir, bare)) return nullptr;
    int slot = memo_slot_of(memo, key);
    // A full table turns away only new keys; a key that already has a slot can still be replaced.
    if (memo.memo_slot[slot] == 0 && memo.memo_count == memo_max) return nullptr;
    file_stamp directory;
    if (!member_directory_stamp(memo, directory, copy_dir, bare)) return nullptr;
    for (size_t j = 0; j < tried; ++j) {
        char host_name[path_max];
        char found[path_max];
        // Each name tried before the outcome must be truly absent, in any case of letters. One
        // that exists but failed to open could open later without the directory changing, and
        // would then come first.
        if (errors[j] != ENOENT || !member_host_name(host_name, copy_dir, bare, member_extensions[j]) ||
            find_case_blind(&memo.listings, found, host_name))
            return nullptr;
    }
    file_stamp file = {};
    const bool found = fd >= 0;
    if (found && (!stamp_of_open_file(fd, file) || !is_settled(file) || is_document(memo, file))) return nullptr;
    size_t pool_mark = memo.memo_pool_used;
    const char* key_copy = pool_copy(memo, key);
    const char* opened_copy = found ? pool_copy(memo, opened) : "";
    if (key_copy == nullptr || opened_copy == nullptr) {
        // Gives back the key's bytes if only the second copy failed to fit.
        memo.memo_pool_used = pool_mark;
        return nullptr;
    }
    // A memo that no longer held is replaced.
    if (memo.memo_slot[slot] == 0) memo.memo_slot[slot] = ++memo.memo_count;
    member_memo& m = memo.memos[memo.memo_slot[slot] - 1];
    m.key = key_copy;
    m.opened = opened_copy;
    m.directory = directory;
    m.file = file;
    m.found = found;
    m.title = nullptr;
    // A miss has no title to wait for and is complete at once; a found member waits for
    // remember_title.
    m.complete = !found;
    m.checked_source = memo.source_count;
    return &m;
}

void remember_title(member_memos& memo, member_memo* m, const char* title) {
    if (m == nullptr) return;
    m->title = title != nullptr ? pool_copy(memo, title) : nullptr;
    // No title is a complete answer. A title that the pool could not take is not, so the member is
    // read again next time instead of appearing untitled.
    m->complete = title == nullptr || m->title != nullptr;
}

void begin_member_source(member_memos& memo, int document_fd) {
    // checked_source, checked_dir_source and document_source are all compared with this number, so
    // one step makes the memos, the directory and the document be checked anew.
    ++memo.source_count;
    memo.document_fd = document_fd;
}

