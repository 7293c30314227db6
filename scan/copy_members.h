// The parts list: each COPY statement gives one document line with the
// member's name and title. Owns the copy member stream and its line buffer,
// separate from the source's, and the member lookup under the -C prefix.
#pragma once

// For every code line: acts when it holds " COPY ". The line is unchanged.
void copy_step(const unsigned char* line, int length);

// Looks the member up as the -C prefix + name without quotes, then with
// ".CPY", then with ".CBL" (each also without regard to case). When found,
// title (256 bytes) becomes "[" + the member's first comment text + "]"; if
// the member has none it keeps its content. A member that cannot be opened
// is reported, and ends the run under -!.
// Outcomes are kept while the copy library and the member stay unchanged
// (see copy_members.cpp).
void lookup_copy_title(char* title, const char* member);

// Drops the kept outcomes (for a fresh run in the same process).
void forget_member_titles();

// A new source begins: kept outcomes are checked again before their next use.
void begin_member_source();
