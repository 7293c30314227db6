// Path forms of the original host on a POSIX system: "\" and "/" both
// separate directories and ":" ends a drive name; "\" becomes "/" when a
// file is opened; names hold at most 4095 bytes; copy members may be found
// without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/stat.h>
#include <time.h>

// Room for the longest name a file can have on this host, terminator included.
constexpr size_t path_max = 4096;

inline bool is_path_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A "\" that is the second byte of a double-byte character (as in "ソ" or
// "表") belongs to that character and separates nothing; the two routines
// below and host_path walk names by characters for that reason.

// Index just past the last separator of name (0 when it has none).
size_t last_component_start(const char* name);

// Whether the name's last character is a separator, so that it is a
// directory prefix.
bool ends_in_separator(const char* name);

// The name as this host opens it: every "\" that is a character of its own
// turned into "/". Fails with
// errno ENAMETOOLONG when the name does not fit in path_max bytes.
bool host_path(char (&dest)[path_max], const char* name);

// Opens a file for reading by its name as held ("\" still in it). A
// directory is refused with EISDIR, as the original host refused it.
// Returns the descriptor, or -1 with errno set.
int open_for_reading(const char* name);

// The same for a name that is already a host path (no "\" turned).
int open_host_file(const char* host_name);

// Opens (and empties) a file for writing. Returns nullptr with errno set.
FILE* open_for_writing(const char* name);

// Whether the file that name (as held, "\" still in it) opens is the open
// file fd, so that opening name for writing would empty it.
bool names_open_file(const char* name, int fd);

// For a name that does not exist with exactly its spelling: looks in the
// name's directory for an entry whose last component matches it without
// regard to ASCII case (the second byte of a double-byte character compared
// exactly); the first such entry in byte order wins. On success dest holds
// the directory and that entry. `name` is a host path (already with "/").
// Directory listings are kept between calls while the directory stays
// unchanged (see paths.cpp).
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
