// The run over the named sources: banner, options, then for each source the
// document, the table reset, the scan and the report, in command-line order.
#pragma once

#include "host/text_input.h"

extern const char* source_name;   // the current source, exactly as typed
extern text_input source_input;   // the current source's stream

// The whole program; returns the exit status of a run that was not stopped.
int vantrel_main(int argc, char** argv);

// Puts every process-wide setting and state back to its program-start value
// and closes what a stopped run left open, so that the program can run
// again in the same process (the fuzz target does).
void reset_program_state();

void process_source();
void open_document();

// Where the base name of a source name starts and how long it is: the last
// path component up to its first ".".
void find_base_name(const char* name, const char** start, size_t* length);
