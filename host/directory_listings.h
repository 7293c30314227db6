// Copy members found without regard to case: the case-blind search of a
// directory, the listings of directories kept between searches (indexes of
// their folded names, of any size), and the file stamps that tell whether a
// kept listing (or anything kept about a file) still holds.
#pragma once

#include <sys/types.h>
#include <time.h>

#include "host/paths.h"

// For a name that does not exist with exactly its spelling: looks in the
// name's directory for an entry whose last component matches it without
// regard to ASCII case (the second byte of a double-byte character compared
// exactly); the first such entry in byte order wins. On success dest holds
// the directory and that entry. `name` is a host path (already with "/").
// Directory listings are kept between calls while the directory stays
// unchanged (see directory_listings.cpp).
bool find_case_blind(char (&dest)[path_max], const char* name);

// Drops every kept directory listing (for a fresh run in the same process).
void forget_directory_listings();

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

// Whether the directory has a kept listing now (reading it if need be), the
// one find_case_blind answers from; its stamp in stamp.
bool kept_listing_stamp(const char* dir, file_stamp& stamp);
