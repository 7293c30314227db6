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

// The kept outcome for the member (its name without quotes) when it still
// holds, else nullptr.
const member_memo* recall_member(const char* bare);

// Keeps the outcome of a lookup that opened the member by its name with
// extension number tried (fd, by the host path opened), or found no name
// (tried past the last extension), when it may be kept. Returns the memo,
// whose title remember_title adds once it is read, or nullptr.
member_memo* remember_member(const char* bare, size_t tried, const int* errors, int fd, const char* opened);

// The member's title, or nullptr when it has none.
void remember_title(member_memo* m, const char* title);

// Drops the kept outcomes (for a fresh run in the same process).
void forget_member_titles();

// A new source begins: kept outcomes are checked again before their next use.
void begin_member_source();
