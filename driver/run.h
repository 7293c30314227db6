// The run over the named sources: banner, options, then for each source the
// document, the table reset, the scan and the report, in command-line order.
// Everything a run uses lives in one run_state, made new by each call of
// vantrel_main, so the program can run again in the same process (the
// tests and the fuzz target do) without a reset of any kind.
#pragma once

#include <cstddef>

#include "common/doc_writer.h"
#include "common/settings.h"
#include "common/stops.h"
#include "host/console.h"
#include "host/text_input.h"
#include "report/drawing.h"
#include "scan/carried_state.h"
#include "scan/copy_members.h"
#include "scan/program_model.h"
#include "scan/tables.h"

struct run_state {
    settings run_settings;  // read-only once the options are parsed
    console_sink console;   // every console byte of the run; discards until set
    document doc;           // the document in use; one for all sources with -O<name>
    carried_state carried;  // what one source leaves to the next
    copy_lookup copies;     // the member stream and the kept lookups
    const char* source_name = "";  // the current source, exactly as typed
    text_input source_input;       // the current source's stream
    // Filled for each source afresh.
    reference_tables tables;
    program_model model;
    report_drawing drawing;
};

// The whole program: a new run_state writing to console, run_program, the
// state released, also after a stop. Returns the exit status: 0, or that of
// the stop. keep_lookups: the speed paths of the copy member lookup
// (settings.h).
int vantrel_main(int argc, char** argv, const console_sink& console, bool keep_lookups = true);

// One allocation for the whole run, whose parts are touched only as they
// are used; its console discards until set, and its document reports to
// it. nullptr (errno set) when the memory is not there. delete_run_state
// closes what the state still holds open and gives back the memory of the
// kept directory listings.
run_state* new_run_state();
void delete_run_state(run_state* run);

// The program on a state made by new_run_state. Returns status_ok; a fatal
// stop throws run_stopped (common/stops.h), and the caller releases the
// state.
int run_program(run_state& run, int argc, char** argv, bool keep_lookups);

// One source, opened as run.source_input: its document, tables, scan and
// report. A fatal stop throws run_stopped.
void process_source(run_state& run);
void open_document(run_state& run);

// Where the base name of a source name starts and how long it is: the last
// path component up to its first ".".
void find_base_name(const char* name, const char** start, size_t* length);
