/*
 * Drives one run from the argument vector to an exit status. vantrel_main allocates a run_state,
 * lets run_program parse the options and walk the source names, and releases the state whether
 * that returns or throws run_stopped. For each source, process_source opens the document, resets
 * the tables, scans and reports. A document is either named from its source and closed after it,
 * or shared and closed once at the end.
 */
#include "driver/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/doc_writer.h"
#include "common/settings.h"
#include "common/stops.h"
#include "common/texts.h"
#include "host/console.h"
#include "host/paths.h"
#include "host/system_error.h"
#include "host/text_output.h"
#include "report/report.h"
#include "scan/scanner.h"
#include "scan/tables.h"

namespace {
constexpr char doc_extension[] = ".TXT";

[[noreturn]] void stop_on_document_open_failure(const console_sink& console, const char* head, const char* tail) {
    console_format(console, FORMAT_CANNOT_OPEN, TEXT_DOCUMENT_LABEL, head, tail);
    stop_run(status_open_failed);
}

// A document name longer than this host allows is refused like a document
// that cannot be opened, and the reason is reported as for any other name
// too long to open. The name comes in two pieces because no buffer holds it.
[[noreturn]] void stop_on_document_name_too_long(const console_sink& console, const char* head, const char* tail) {
    console_format(console, FORMAT_CANNOT_OPEN, TEXT_DOCUMENT_LABEL, head, tail);
    // Set after the message, because console output may change errno.
    errno = ENAMETOOLONG;
    report_system_error(console, head, tail);
    stop_run(status_open_failed);
}

// doc_name := out_spec + base name + ".TXT".
void name_per_source_document(run_state& run) {
    const char* out_spec = run.run_settings.out_spec;
    char (&doc_name)[path_max] = run.doc.doc_name;
    const char* base;
    size_t base_length;
    find_base_name(run.source_name, &base, &base_length);
    size_t prefix_length = std::strlen(out_spec);
    // The length without the terminator: out_spec "out/" and source "src/A.cob" give 4 + 1 + 4 =
    // 9, for "out/A.TXT".
    size_t total = prefix_length + base_length + sizeof doc_extension - 1;
    if (total >= sizeof doc_name) {
        // The source was opened, so its base name holds less than path_max bytes.
        char tail[path_max + sizeof doc_extension];
        std::memcpy(tail, base, base_length);
        std::memcpy(tail + base_length, doc_extension, sizeof doc_extension);
        stop_on_document_name_too_long(run.console, out_spec, tail);
    }
    std::memcpy(doc_name, out_spec, prefix_length);
    std::memcpy(doc_name + prefix_length, base, base_length);
    std::memcpy(doc_name + prefix_length + base_length, doc_extension, sizeof doc_extension);
}

void close_document(document& doc) {
    if (!close_document_stream(doc)) stop_on_write_failure(doc);
}

[[noreturn]] void usage_and_stop(const console_sink& console) {
    console_text(console, TEXT_USAGE);
    console_format(console, FORMAT_REMARKS, perform_capacity, section_capacity);
    stop_run(status_usage);
}

}  // namespace

void find_base_name(const char* name, const char** start, size_t* length) {
    // "src/A.B.cob" yields "A"; ".cob" yields an empty base of length 0.
    const char* component = name + last_component_start(name);
    // A "." always stands alone in a file name (forms_name_character), so
    // the first "." byte is the first "." character.
    const char* dot = std::strchr(component, '.');
    *start = component;
    *length = dot ? static_cast<size_t>(dot - component) : std::strlen(component);
}

void open_document(run_state& run) {
    const settings& set = run.run_settings;
    document& doc = run.doc;
    if (!set.single_document) {
        name_per_source_document(run);
    } else if (!doc.document_open && set.out_spec[0] != 0) {
        // Reached only while no document is open, so later sources keep the shared name. An empty
        // out_spec leaves doc_name as it was.
        size_t length = std::strlen(set.out_spec);
        if (length >= sizeof doc.doc_name) stop_on_document_name_too_long(run.console, set.out_spec, "");
        std::memcpy(doc.doc_name, set.out_spec, length + 1);
    }
    if (!doc.document_open) {
        // A document named like its own source would empty the source.
        if (names_open_file(doc.doc_name, run.source_input.fd))
            stop_on_document_open_failure(run.console, doc.doc_name, "");
        if (!open_document_stream(doc)) stop_on_document_open_failure(run.console, doc.doc_name, "");
    }
    // Starts afresh for each source, even in a shared document, and before the title is written.
    doc.doc_line_count = 0;
    console_format(run.console, FORMAT_PROGRESS, TEXT_SOURCE_LABEL, run.source_name, TEXT_DOCUMENT_LABEL, doc.doc_name);
    if (!set.no_title_flag) {
        size_t end = add_doc_text(doc, 0, TEXT_TITLE_OPEN);
        end = add_doc_text(doc, end, run.source_name);
        write_doc_bytes(doc, doc.doc_text, add_doc_text(doc, end, "\n"));
    }
}

void process_source(run_state& run) {
    open_document(run);
    // The model is begun on these tables, so they must be reset first.
    reset_tables(run.tables, entries_before_root(run.carried));
    begin_program_model(run.model, run.source_name, run.tables);
    scanner s{run.run_settings, run.console, run.doc, run.tables, run.model, run.carried, run.copies};
    scan_source(s, run.source_input);
    write_report(run.doc, run.console, run.model, run.drawing);
    // A stop in the scan or the report throws past this line, so the flag is set only once both
    // have finished.
    run.carried.report_written = true;
}

run_state* new_run_state() {
    // calloc: fresh pages of a large allocation come zeroed without being
    // touched, so the state costs memory only where it is used.
    void* storage = std::calloc(1, sizeof(run_state));
    if (storage == nullptr) return nullptr;
    // No parentheses after run_state: value-initialization would zero the whole object first and
    // touch the pages calloc left alone.
    run_state* run = new (storage) run_state;
    // Points into the same run_state, so the object must stay at this address. A console assigned
    // to run->console later is seen by the document too.
    run->doc.console = &run->console;
    return run;
}

// Runs after a stop as well, when streams may still be open; after a normal run source_input is
// already closed, so closing twice must be harmless. The memory came from calloc, hence the
// explicit destructor call and free.
void delete_run_state(run_state* run) {
    release_document(run->doc);
    close_text_input(run->source_input);
    close_text_input(run->copies.member_input);
    release_listing_cache(run->copies.memos.listings);
    run->~run_state();
    std::free(run);
}

int vantrel_main(int argc, char** argv, const console_sink& console, bool keep_lookups) {
    run_state* run = new_run_state();
    if (run == nullptr) {
        report_system_error(console, "vantrel");
        return status_open_failed;
    }
    run->console = console;
    int status;
    try {
        status = run_program(*run, argc, argv, keep_lookups);
    } catch (const run_stopped& stop) {
        status = stop.status;
    }
    delete_run_state(run);
    return status;
}

int run_program(run_state& run, int argc, char** argv, bool keep_lookups) {
    console_text(run.console, TEXT_BANNER);
    // All options are parsed before the first source is opened, so in "A.cob -M" the option still
    // applies to A.cob.
    if (parse_options(run.run_settings, run.console, argc, argv) < 0) usage_and_stop(run.console);
    run.run_settings.keep_lookups = keep_lookups;
    run.doc.debug_lines = run.run_settings.debug_flag;

    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        run.source_name = argv[i];
        if (!open_text_input(run.source_input, run.source_name)) {
            console_error(run.console, FORMAT_OPEN_FAILED, TEXT_SOURCE_LABEL);
            report_system_error(run.console, run.source_name);
            stop_run(status_open_failed);
        }
        process_source(run);
        // The source stays open until here because open_document compares the document's name with
        // its descriptor.
        close_text_input(run.source_input);
        if (!run.run_settings.single_document) close_document(run.doc);
    }
    // Closes the shared document; with no source named, none is open and the run ends with status
    // 0.
    if (run.doc.document_open) close_document(run.doc);
    return status_ok;
}
