// The parts list: each COPY statement gives one document line with the
// member's name and title. Owns the copy member stream and its line buffer,
// separate from the source's, and the member lookup under the -C prefix.
#pragma once

#include <cstddef>

#include "host/paths.h"

// For a code line where " COPY " stands at copy_at: its parts line. The
// line is unchanged.
void copy_step(const unsigned char* line, int length, int copy_at);

// Looks the member up as the -C prefix + name without quotes, then with
// ".CPY", then with ".CBL" (each also without regard to case). When found,
// title (256 bytes) becomes "[" + the member's first comment text + "]"; if
// the member has none it keeps its content. A member that cannot be opened
// (or is no regular file) is reported, and ends the run under -!.
// Outcomes are kept while the copy library and the member stay unchanged
// (scan/member_memo.h).
void lookup_copy_title(char* title, const char* member);

// The names a member is looked up by, in this order: bare, ".CPY", ".CBL".
constexpr size_t member_extension_count = 3;
extern const char* const member_extensions[member_extension_count];

// The -C prefix + the member's name without quotes + extension, as this
// host opens it; false (errno set) when it does not fit.
bool member_host_name(char (&host_name)[path_max], const char* bare, const char* extension);
