#include "driver/doc_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "driver/settings.h"
#include "driver/stops.h"
#include "driver/texts.h"
#include "host/system_error.h"
#include "host/text_output.h"

char doc_text[doc_text_size];
int doc_line_count = 0;
FILE* document_stream = nullptr;
int document_open = 0;
char doc_name[path_max] = "VANTREL$.TXT";  // the shared document without a name

void stop_on_write_failure() {
    int error = errno;  // the message must not disturb the reason
    std::fprintf(stderr, FORMAT_WRITE_FAILED, TEXT_DOCUMENT_LABEL);
    errno = error;
    report_system_error(doc_name);
    stop_run(status_write_failed);
}

void write_doc_line() {
    if (debug_flag == 0 && doc_text[0] == '?') return;
    size_t length = std::strlen(doc_text);
    if (std::memchr(doc_text, '\n', length) != nullptr) ++doc_line_count;
    if (!write_text(document_stream, doc_text, length)) stop_on_write_failure();
}

void write_doc_format(const char* format, ...) {
    // A format that begins with "?" makes a debug line; without -M it would
    // be held back anyway, so it is not even formatted.
    if (debug_flag == 0 && format[0] == '?') return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(doc_text, sizeof doc_text, format, args);
    va_end(args);
    write_doc_line();
}
