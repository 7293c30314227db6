/*
 * Forms the document's texts and sends them to a file, the null device or a growing block of
 * memory. The open functions differ only in the stream they set up; after that each text passes
 * through write_doc_bytes, which holds back debug lines, counts and writes, and ends the run when
 * a write fails. The formatter and the add functions share the one line buffer, doc_text, so a
 * text must be written before the next is formed.
 */
#include "common/doc_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/stops.h"
#include "common/texts.h"
#include "host/console.h"
#include "host/system_error.h"
#include "host/text_output.h"

namespace {
constexpr char null_device[] = "/dev/null";
constexpr size_t first_memory_room = 16 * 1024;

// Room for at least need bytes (need <= limit), doubling from
// first_memory_room; false when the memory cannot be had.
bool make_room(document_memory& memory, size_t need) {
    // Comparing with half the limit keeps the doubling from overflowing or passing the limit. With
    // a limit of 50000 and a need of 40000, room goes 16384, 32768, then 50000.
    size_t room = memory.room > 0 ? memory.room : first_memory_room;
    while (room < need) room = room > memory.limit / 2 ? memory.limit : 2 * room;
    // Needed when the limit is smaller than the first room.
    if (room > memory.limit) room = memory.limit;
    // A failed realloc leaves the old block valid, so memory.bytes is replaced only after success.
    void* bytes = std::realloc(memory.bytes, room);
    if (bytes == nullptr) return false;
    memory.bytes = static_cast<char*>(bytes);
    memory.room = room;
    return true;
}

// The stream's write: keeps what fits under the limit, counts all.
ssize_t write_to_memory(void* cookie, const char* data, size_t size) {
    // With limit 100, kept 90 and size 30, 10 bytes are copied, kept becomes 100 and written grows
    // by 30.
    document_memory& memory = *static_cast<document_memory*>(cookie);
    size_t take = memory.kept < memory.limit ? memory.limit - memory.kept : 0;
    if (take > size) take = size;
    if (memory.kept + take > memory.room && !make_room(memory, memory.kept + take)) take = memory.room - memory.kept;
    if (take > 0) std::memcpy(memory.bytes + memory.kept, data, take);
    memory.kept += take;
    memory.written += size;
    // The full size is reported even when bytes were dropped, so the stream sees no error.
    return static_cast<ssize_t>(size);
}
}  // namespace

static_assert(sizeof default_doc_name <= path_max, "the default name fits the name buffer");

document::document() noexcept { std::memcpy(doc_name, default_doc_name, sizeof default_doc_name); }

// Does nothing to a stream already closed, since closing clears the pointer.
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

// Replaces doc_name, so the caller must set it again before opening a named document.
bool open_document_sink(document& doc) {
    static_assert(sizeof null_device <= path_max, "the null device's name fits the name buffer");
    std::memcpy(doc.doc_name, null_device, sizeof null_device);
    return open_document_stream(doc);
}

bool open_document_memory(document& doc, document_memory& memory) {
    cookie_io_functions_t calls{};
    calls.write = write_to_memory;
    doc.document_stream = fopencookie(&memory, "w", calls);
    // The buffer must be set before the first write to the stream.
    if (doc.document_stream != nullptr) std::setvbuf(doc.document_stream, doc.stream_buffer, _IOFBF, sizeof doc.stream_buffer);
    doc.document_open = doc.document_stream != nullptr;
    return doc.document_open;
}

// ferror also catches a write that failed before this flush.
bool flush_document_memory(document& doc) { return std::fflush(doc.document_stream) == 0 && !std::ferror(doc.document_stream); }

void clear_document_memory(document_memory& memory) {
    memory.kept = 0;
    memory.written = 0;
}

// The limit stays, so the memory can be used again; the next write allocates anew.
void release_document_memory(document_memory& memory) {
    std::free(memory.bytes);
    memory.bytes = nullptr;
    memory.room = 0;
    clear_document_memory(memory);
}

bool close_document_stream(document& doc) {
    bool stored = close_text_output(doc.document_stream);
    // Cleared even when the close failed, so that release_document does not close the stream
    // twice.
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

// The first byte is looked at whatever the length. A text held back is not counted, and one with
// several line feeds counts once.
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

// at must not be past the buffer's last byte, or the room left would wrap around to a huge size.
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
