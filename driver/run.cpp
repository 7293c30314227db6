#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/doc_writer.h"
#include "driver/settings.h"
#include "driver/stops.h"
#include "driver/texts.h"
#include "host/console.h"
#include "host/directory_listings.h"
#include "host/paths.h"
#include "host/system_error.h"
#include "host/text_output.h"
#include "report/report.h"
#include "report/tree.h"
#include "scan/copy_members.h"
#include "scan/member_memo.h"
#include "scan/scanner.h"
#include "scan/tables.h"

const char* source_name = "";
text_input source_input;

namespace {

constexpr char doc_extension[] = ".TXT";

[[noreturn]] void stop_on_document_open_failure(const char* head, const char* tail) {
    std::printf(FORMAT_CANNOT_OPEN, TEXT_DOCUMENT_LABEL, head, tail);
    stop_run(status_open_failed);
}

// A document name longer than this host allows is refused like a document
// that cannot be opened, and the reason is reported as for any other name
// too long to open. The name comes in two pieces because no buffer holds it.
[[noreturn]] void stop_on_document_name_too_long(const char* head, const char* tail) {
    std::printf(FORMAT_CANNOT_OPEN, TEXT_DOCUMENT_LABEL, head, tail);
    errno = ENAMETOOLONG;
    report_system_error(head, tail);
    stop_run(status_open_failed);
}

// doc_name := out_spec + base name + ".TXT".
void name_per_source_document() {
    const char* base;
    size_t base_length;
    find_base_name(source_name, &base, &base_length);
    size_t prefix_length = std::strlen(out_spec);
    size_t total = prefix_length + base_length + sizeof doc_extension - 1;
    if (total >= sizeof doc_name) {
        // The source was opened, so its base name holds less than path_max bytes.
        char tail[path_max + sizeof doc_extension];
        std::memcpy(tail, base, base_length);
        std::memcpy(tail + base_length, doc_extension, sizeof doc_extension);
        stop_on_document_name_too_long(out_spec, tail);
    }
    std::memcpy(doc_name, out_spec, prefix_length);
    std::memcpy(doc_name + prefix_length, base, base_length);
    std::memcpy(doc_name + prefix_length + base_length, doc_extension, sizeof doc_extension);
}

void close_document() {
    bool stored = close_text_output(document_stream);
    document_stream = nullptr;
    document_open = 0;
    if (!stored) stop_on_write_failure();
}

void usage_and_stop() {
    std::fputs(TEXT_USAGE, stdout);
    std::printf(FORMAT_REMARKS, perform_capacity, section_capacity);
    stop_run(status_usage);
}

}  // namespace

void reset_program_state() {
    reset_settings();
    reset_table_counts();
    reset_scanner_run_state();
    reset_tree_state();
    forget_directory_listings();
    forget_member_titles();
    close_text_input(source_input);
    if (document_stream != nullptr) std::fclose(document_stream);
    document_stream = nullptr;
    document_open = 0;
    std::memcpy(doc_name, default_doc_name, sizeof default_doc_name);
    doc_line_count = 0;
    source_name = "";
}

void find_base_name(const char* name, const char** start, size_t* length) {
    const char* component = name + last_component_start(name);
    // A "." always stands alone in a file name (forms_name_character), so
    // the first "." byte is the first "." character.
    const char* dot = std::strchr(component, '.');
    *start = component;
    *length = dot ? static_cast<size_t>(dot - component) : std::strlen(component);
}

void open_document() {
    if (single_document == 0) {
        name_per_source_document();
    } else if (document_open == 0 && out_spec[0] != 0) {
        size_t length = std::strlen(out_spec);
        if (length >= sizeof doc_name) stop_on_document_name_too_long(out_spec, "");
        std::memcpy(doc_name, out_spec, length + 1);
    }
    if (document_open == 0) {
        // A document named like its own source would empty the source.
        if (names_open_file(doc_name, source_input.fd)) stop_on_document_open_failure(doc_name, "");
        document_stream = open_for_writing(doc_name);
        if (document_stream == nullptr) stop_on_document_open_failure(doc_name, "");
        document_open = 1;
    }
    doc_line_count = 0;
    std::printf(FORMAT_PROGRESS, TEXT_SOURCE_LABEL, source_name, TEXT_DOCUMENT_LABEL, doc_name);
    if (no_title_flag == 0) {
        size_t end = add_doc_text(0, TEXT_TITLE_OPEN);
        end = add_doc_text(end, source_name);
        write_doc_bytes(doc_text, add_doc_text(end, "\n"));
    }
}

void process_source() {
    open_document();
    reset_tables();
    scan_source(source_input);
    write_report();
}

int vantrel_main(int argc, char** argv) {
    copy_dir = "";
    out_spec = "";
    std::fputs(TEXT_BANNER, stdout);
    if (parse_options(argc, argv) < 0) usage_and_stop();

    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        source_name = argv[i];
        if (!open_text_input(source_input, source_name)) {
            int error = errno;  // the message must not disturb the reason
            std::fprintf(error_stream(), FORMAT_OPEN_FAILED, TEXT_SOURCE_LABEL);
            errno = error;
            report_system_error(source_name);
            stop_run(status_open_failed);
        }
        process_source();
        close_text_input(source_input);
        if (single_document == 0) close_document();
    }
    if (document_open != 0) close_document();
    return status_ok;
}
