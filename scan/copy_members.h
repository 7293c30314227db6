// The parts list: each COPY statement gives one document line with the
// member's name and title, and one part in the program model. The member
// lookup under the -C prefix reads members through its own stream and line
// buffer, separate from the source's.
#pragma once

#include <cstddef>

#include "common/doc_writer.h"
#include "common/settings.h"
#include "host/console.h"
#include "host/paths.h"
#include "host/text_input.h"
#include "scan/member_memo.h"
#include "scan/program_model.h"
#include "text/line_reader.h"

// What the lookup keeps for the whole run.
struct copy_lookup {
    text_input member_input;
    unsigned char member_line[line_buffer_size];
    member_memos memos;  // used only with keep_lookups
};

struct scanner;

// For a code line where " COPY " stands at copy_at: its part and parts
// line. The line is unchanged.
void copy_step(scanner& s, const unsigned char* line, int length, int copy_at);

// Looks the member up in each copy library in turn (settings::copy_dirs):
// as the library's prefix + name without quotes, then with ".CPY", then
// with ".CBL" (each also without regard to case). When found,
// title (pending_size bytes) becomes "[" + the member's first comment text
// + "]"; if the member has none it keeps its content. A member that cannot
// be opened (or is no regular file) is reported on the console, and ends
// the run under -!.
// With keep_lookups, outcomes are kept while the copy library and the
// member stay unchanged (scan/member_memo.h). The resolution's file points
// into opened or into the kept outcomes, valid until the next lookup.
member_resolution lookup_copy_title(copy_lookup& copies, const settings& run, const console_sink& console,
                                    char* title, const char* member, char (&opened)[path_max]);

// The names a member is looked up by, in this order: bare, ".CPY", ".CBL".
constexpr size_t member_extension_count = 3;
extern const char* const member_extensions[member_extension_count];

// copy_dir + the member's name without quotes + extension, as this host
// opens it; false (errno set) when it does not fit.
bool member_host_name(char (&host_name)[path_max], const char* copy_dir, const char* bare, const char* extension);

// Opens one of the member's names: exactly as spelled, or else, when that
// spelling does not exist, an entry of its directory that matches it without
// regard to case. Only a regular file opens (host/paths.h). Returns the
// descriptor (opened: the host path it was opened by) or -1; exact_error
// receives the error of the exact attempt. listings may be nullptr.
int open_member_name(listing_cache* listings, const char* copy_dir, const char* bare, const char* extension,
                     int* exact_error, char (&opened)[path_max]);

// Reads the member open as copies.member_input to its first comment line
// that carries text, and makes title (pending_size bytes) "[" + that text
// + "]". Returns whether it found one.
bool read_member_title(copy_lookup& copies, bool hit_columns, char* title);

// Writes the parts line of a member and the title shown for it.
void write_parts_line(document& doc, const char* member, const char* title);
