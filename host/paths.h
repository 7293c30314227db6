// Path forms of the original host on a POSIX system: "\" and "/" both
// separate directories and ":" ends a drive name; "\" becomes "/" when a
// file is opened; names hold at most 4095 bytes; a directory does not open
// for reading, and a copy member must be a regular file.
#pragma once

#include <cstddef>
#include <cstdio>

#include "text/shift_jis.h"

// Room for the longest name a file can have on this host, terminator included.
constexpr size_t path_max = 4096;

inline bool is_path_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Whether a lead byte forms one character with the byte after it in a file
// name: only when that byte can be the second byte of a CP932 character
// (0x40-0x7E, 0x80-0xFC). So a "\" (0x5C) after a lead byte is part of the
// character (as in "ソ" or "表") and separates nothing, while "/", ":", "."
// and the terminator always stand alone, as does a lead byte before them.
constexpr bool forms_name_character(unsigned char lead, unsigned char next) {
    return is_lead_byte(lead) && ((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC));
}

// Bytes in the character of the file name that starts at name[i]: 2 or 1.
// Every routine that walks a file name by characters steps with this.
inline size_t name_character_length(const char* name, size_t i) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    return forms_name_character(bytes[i], bytes[i + 1]) ? 2 : 1;
}

// Index just past the last separator of name (0 when it has none).
size_t last_component_start(const char* name);

// Whether the name's last character is a separator, so that it is a
// directory prefix.
bool ends_in_separator(const char* name);

// dest = a + b + c, the three texts joined. False, with dest unusable, when
// they do not fit in path_max bytes.
bool join_names(char (&dest)[path_max], const char* a, const char* b, const char* c = "");

// The name as this host opens it: every "\" that is a character of its own
// turned into "/". Fails with errno ENAMETOOLONG when the name does not
// fit in path_max bytes.
bool host_path(char (&dest)[path_max], const char* name);

// Opens a file for reading by its name as held ("\" still in it). A
// directory is refused with EISDIR, as the original host refused it.
// Returns the descriptor, or -1 with errno set.
int open_for_reading(const char* name);

// The same for a name that is already a host path (no "\" turned).
int open_host_file(const char* host_name);

// The same rule for a descriptor already open for reading: fd itself, or
// -1 with errno EISDIR, fd closed, when it is a directory.
int refuse_directory(int fd);

// Opens a copy member by its host path. Only a regular file is a member: a
// directory is refused with EISDIR, and anything else (a FIFO, a device, a
// socket, also through a link) with ENXIO, as the system refuses to open a
// socket, so that a member can neither block the run nor never end. The
// open never waits. Returns the descriptor, or -1 with errno set.
int open_member_file(const char* host_name);

// Opens (and empties) a file for writing, its stream writing through
// buffer, so that a large file takes few system calls; the buffer must
// outlive the stream. Returns nullptr with errno set.
FILE* open_for_writing(const char* name, char* buffer, size_t buffer_size);

// Whether the file that name (as held, "\" still in it) opens is the open
// file fd, so that opening name for writing would empty it.
bool names_open_file(const char* name, int fd);
