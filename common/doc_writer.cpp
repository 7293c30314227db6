#include "common/doc_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "common/stops.h"
#include "common/texts.h"
#include "host/console.h"
#include "host/system_error.h"
#include "host/text_output.h"

namespace {
constexpr char null_device[] = "/dev/null";
}

static_assert(sizeof default_doc_name <= path_max, "the default name fits the name buffer");

document::document() noexcept { std::memcpy(doc_name, default_doc_name, sizeof default_doc_name); }

void release_document(document& doc) {
    if (doc.document_stream != nullptr) std::fclose(doc.document_stream);
    doc.document_stream = nullptr;
    doc.document_open = false;
}

bool open_document_stream(document& doc) {
    doc.document_stream = open_for_writing(doc.doc_name, doc.stream_buffer, sizeof doc.stream_buffer);
    doc.document_open = doc.document_stream != nullptr;
    return doc.document_open;
}

bool open_document_sink(document& doc) {
    static_assert(sizeof null_device <= path_max, "the null device's name fits the name buffer");
    std::memcpy(doc.doc_name, null_device, sizeof null_device);
    return open_document_stream(doc);
}

bool close_document_stream(document& doc) {
    bool stored = close_text_output(doc.document_stream);
    doc.document_stream = nullptr;
    doc.document_open = false;
    return stored;
}

void stop_on_write_failure(const document& doc) {
    if (doc.console != nullptr) {
        console_error(*doc.console, FORMAT_WRITE_FAILED, TEXT_DOCUMENT_LABEL);
        report_system_error(*doc.console, doc.doc_name);
    }
    stop_run(status_write_failed);
}

void write_doc_line(document& doc) { write_doc_bytes(doc, doc.doc_text, std::strlen(doc.doc_text)); }

void write_doc_bytes(document& doc, const char* text, size_t length) {
    if (!doc.debug_lines && text[0] == '?') return;
    if (std::memchr(text, '\n', length) != nullptr) ++doc.doc_line_count;
    if (!write_text(doc.document_stream, text, length)) stop_on_write_failure(doc);
}

void write_doc_text(document& doc, const char* text) {
    size_t length = std::strlen(text);
    if (length > sizeof doc.doc_text - 1) length = sizeof doc.doc_text - 1;
    write_doc_bytes(doc, text, length);
}

size_t add_doc_text(document& doc, size_t at, const char* text) {
    size_t length = std::strlen(text);
    if (at + length > sizeof doc.doc_text - 1) length = sizeof doc.doc_text - 1 - at;
    std::memcpy(doc.doc_text + at, text, length);
    doc.doc_text[at + length] = 0;
    return at + length;
}

size_t add_doc_blanks(document& doc, size_t at, size_t count) {
    if (at + count > sizeof doc.doc_text - 1) count = sizeof doc.doc_text - 1 - at;
    std::memset(doc.doc_text + at, ' ', count);
    doc.doc_text[at + count] = 0;
    return at + count;
}

void write_doc_format(document& doc, const char* format, ...) {
    // A format that begins with "?" makes a debug line; without -M it would
    // be held back anyway, so it is not even formatted.
    if (!doc.debug_lines && format[0] == '?') return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(doc.doc_text, sizeof doc.doc_text, format, args);
    va_end(args);
    write_doc_line(doc);
}
