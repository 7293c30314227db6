// Kept outcomes of copy member lookups, so that a member named again and
// again is not opened and read each time. An outcome is kept only when it
// follows from the member directory's kept listing (no earlier extension's
// name exists in any spelling) and from a member file unchanged for two
// seconds; it is used again only while the listing's and the file's stamps
// stay as they were, and then the lookup would do exactly the same. The
// stamps are compared once per source: while a source is scanned the
// program changes no directory and no file but its document, which is never
// kept here (a change by another process meanwhile is seen as if made a
// little later). A missing member is still reported on every COPY.
#pragma once

#include <cstddef>

#include "host/directory_listings.h"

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

// The kept outcomes of a run and the directory listings they follow from.
// A new one keeps nothing.
struct member_memos {
    member_memo memos[memo_max];
    int memo_count = 0;
    int memo_slot[memo_slots] = {};  // memo index + 1; 0: empty
    char memo_pool[memo_pool_size];
    size_t memo_pool_used = 0;

    int source_count = 0;  // sources begun; stamps compared in an earlier one are compared again

    // The last member directory whose kept listing was looked at, in which source.
    char checked_dir[path_max];
    file_stamp checked_dir_stamp;
    bool checked_dir_kept = false;
    int checked_dir_source = -1;

    // The open document (opened before the source began, so its identity
    // is looked up once per source).
    int document_fd = -1;
    file_stamp document;
    bool document_known = false;
    int document_source = -1;

    listing_cache listings;
};

// The kept outcome for the member (its name without quotes, under the -C
// prefix copy_dir) when it still holds, else nullptr.
const member_memo* recall_member(member_memos& memo, const char* copy_dir, const char* bare);

// Keeps the outcome of a lookup that opened the member by its name with
// extension number tried (fd, by the host path opened), or found no name
// (tried past the last extension), when it may be kept. Returns the memo,
// whose title remember_title adds once it is read, or nullptr.
member_memo* remember_member(member_memos& memo, const char* copy_dir, const char* bare, size_t tried,
                             const int* errors, int fd, const char* opened);

// The member's title, or nullptr when it has none.
void remember_title(member_memos& memo, member_memo* m, const char* title);

// A new source begins, writing into the open file document_fd (-1: none):
// kept outcomes are checked again before their next use.
void begin_member_source(member_memos& memo, int document_fd);
