// The run settings that the options set before any source is opened, and
// the option parser. The run hands them on as const: afterwards they are
// only read.
#pragma once

#include "host/console.h"

enum source_dialect { target_mf_cobol2 = 0, target_ibm = 1, target_hit = 2 };

// Copy libraries a run can search.
constexpr int copy_dir_capacity = 64;

struct settings {
    bool debug_flag = false;      // -M: debug lines reach the document
    bool copy_stop_flag = false;  // -!: a missing copy member ends the run
    bool no_title_flag = false;   // -G: no title line
    source_dialect target = target_mf_cobol2;  // -TI, -TH
    bool single_document = false;  // -O<name>: one document for all sources
    // -C and -O values. They point into the argument vector, which lives for
    // the whole run, so no length limit applies until a name is opened.
    // Copy libraries are prefixes of member names, searched in order:
    // copy_dirs[0 .. copy_dir_count). The option sets the one library
    // (the last -C wins); a caller in process may set several.
    const char* copy_dirs[copy_dir_capacity] = {""};
    int copy_dir_count = 1;
    const char* out_spec = "";
    // The speed paths: copy member outcomes and directory listings kept
    // from one lookup to the next. Off, every lookup reads the files and
    // directories again; the output is the same (a test holds them to it).
    bool keep_lookups = true;
};

// Examines every argument after the program name. Returns -1 when the usage
// text must be shown (help request or bad option, whose message it writes
// on the console), otherwise 0.
int parse_options(settings& s, const console_sink& console, int argc, char** argv);
