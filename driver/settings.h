// The run settings that the options set before any source is opened, and
// the option parser. Afterwards the settings are only read.
#pragma once

enum { target_mf_cobol2 = 0, target_ibm = 1, target_hit = 2 };

extern int debug_flag;       // -M: debug lines reach the document
extern int copy_stop_flag;   // -!: a missing copy member ends the run
extern int no_title_flag;    // -G: no title line
extern int target;           // -TI, -TH: source dialect
extern int single_document;  // -O<name>: one document for all sources
// -C and -O values. They point into the argument vector, which lives for
// the whole run, so no length limit applies until a name is opened.
extern const char* copy_dir;
extern const char* out_spec;

// Examines every argument after the program name. Returns -1 when the usage
// text must be shown (help request or bad option, whose message it writes),
// otherwise 0.
int parse_options(int argc, char** argv);

// Sets every setting back to its value at program start.
void reset_settings();
