// Copy members found without regard to case: the case-blind search of a
// directory, the listings of directories kept between searches (indexes of
// their folded names, of any size), and the file stamps that tell whether a
// kept listing (or anything kept about a file) still holds.
#pragma once

#include <sys/types.h>
#include <time.h>

#include "host/name_index.h"
#include "host/paths.h"

// Room for one directory entry's name, terminator included.
constexpr size_t entry_name_size = 256;

// The listings of the directories searched last (see directory_listings.cpp).
constexpr int listing_slots = 4;

enum listing_state { listing_empty, listing_kept, listing_unreadable };

struct directory_listing {
    listing_state state = listing_empty;
    char dir[path_max];
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
    struct timespec ctime;
    name_index names;
};

// Kept for the whole run by its owner; a new one keeps nothing. Its name
// indexes own memory: release_listing_cache gives it back.
struct listing_cache {
    directory_listing listings[listing_slots];
    int next_slot = 0;
};

void release_listing_cache(listing_cache& cache);

// For a name that does not exist with exactly its spelling: looks in the
// name's directory for an entry whose last component matches it without
// regard to ASCII case (the second byte of a double-byte character compared
// exactly); the first such entry in byte order wins. On success dest holds
// the directory and that entry. `name` is a host path (already with "/").
// With a cache, directory listings are kept between calls while the
// directory stays unchanged; without one (nullptr) the directory is read
// every time.
bool find_case_blind(listing_cache* cache, char (&dest)[path_max], const char* name);

// What identifies a file's state: a change of its content, its entries (a
// directory), its permissions or a replacement changes one of these.
struct file_stamp {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;
    struct timespec ctime;
};

bool same_stamp(const file_stamp& a, const file_stamp& b);

// The stamp of the file that a host path names (links followed), or of an
// open file; false when it cannot be had.
bool stamp_of(const char* host_name, file_stamp& stamp);
bool stamp_of_open_file(int fd, file_stamp& stamp);

// Whether both timestamps are two seconds old or more, so that a change
// from now on cannot leave the stamp as it is.
bool is_settled(const file_stamp& stamp);

// The directory part of a host path ("." when it has none).
void directory_part(char (&dir)[path_max], const char* host_name);

// Whether the directory has a kept listing in the cache now (reading it if
// need be), the one find_case_blind answers from; its stamp in stamp.
bool kept_listing_stamp(listing_cache& cache, const char* dir, file_stamp& stamp);
