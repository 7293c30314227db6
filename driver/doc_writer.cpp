/*
 * Forms document texts and writes them to document_stream. Text assembled or formatted in
 * doc_text, or handed in directly, ends in write_doc_bytes, which holds back debug lines, counts
 * lines and stops the run on a failed write.
 */
#include "driver/doc_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "driver/settings.h"
#include "driver/stops.h"
#include "driver/texts.h"
#include "host/console.h"
#include "host/system_error.h"
#include "host/text_output.h"

char doc_text[doc_text_size];
int doc_line_count = 0;
FILE* document_stream = nullptr;
int document_open = 0;
char doc_name[path_max] = "VANTREL$.TXT";  // the shared document without a name

void stop_on_write_failure() {
    int error = errno;  // the message must not disturb the reason
    std::fprintf(error_stream(), FORMAT_WRITE_FAILED, TEXT_DOCUMENT_LABEL);
    errno = error;
    report_system_error(doc_name);
    stop_run(status_write_failed);
}

void write_doc_line() { write_doc_bytes(doc_text, std::strlen(doc_text)); }

void write_doc_bytes(const char* text, size_t length) {
    // The first byte is read whatever length is, so even an empty text needs one readable byte.
    if (debug_flag == 0 && text[0] == '?') return;
    // Counts texts, not line feeds: "\n\nX\n" written in one call adds 1.
    if (std::memchr(text, '\n', length) != nullptr) ++doc_line_count;
    if (!write_text(document_stream, text, length)) stop_on_write_failure();
}

void write_doc_text(const char* text) {
    size_t length = std::strlen(text);
    if (length > sizeof doc_text - 1) length = sizeof doc_text - 1;
    write_doc_bytes(text, length);
}

size_t add_doc_text(size_t at, const char* text) {
    size_t length = std::strlen(text);
    // at must not exceed sizeof doc_text - 1, or the subtraction wraps; an end returned by either
    // add function meets this.
    if (at + length > sizeof doc_text - 1) length = sizeof doc_text - 1 - at;
    std::memcpy(doc_text + at, text, length);
    doc_text[at + length] = 0;
    return at + length;
}

size_t add_doc_blanks(size_t at, size_t count) {
    if (at + count > sizeof doc_text - 1) count = sizeof doc_text - 1 - at;
    std::memset(doc_text + at, ' ', count);
    doc_text[at + count] = 0;
    return at + count;
}

void write_doc_format(const char* format, ...) {
    // A format that begins with "?" makes a debug line; without -M it would
    // be held back anyway, so it is not even formatted.
    if (debug_flag == 0 && format[0] == '?') return;
    va_list args;
    va_start(args, format);
    // No argument may point into doc_text, which is being overwritten here.
    std::vsnprintf(doc_text, sizeof doc_text, format, args);
    va_end(args);
    write_doc_line();
}
