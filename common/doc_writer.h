// The document writer: every byte of the document goes through
// write_doc_bytes. A document holds its stream and name, the line buffer the
// texts are formed in and the count of lines written; the run keeps one for
// all its sources.
#pragma once

#include <cstddef>
#include <cstdio>

#include "host/console.h"
#include "host/paths.h"
#include "host/text_output.h"

// Large enough for the longest text the program forms, so no text is ever
// cut: the title line with a source name of path_max - 1 bytes (4103 bytes)
// outgrows a parts-list line with a 250-byte name and a 250-byte title.
constexpr int doc_text_size = static_cast<int>(longest_text_output);
constexpr size_t document_buffer_size = 64 * 1024;

// The name of the one shared document when -O is given an empty value.
constexpr char default_doc_name[] = "VANTREL$.TXT";

struct document {
    bool debug_lines = false;  // -M: debug lines (first byte "?") are written
    // Where a failed write is reported: the run's console (null: nowhere).
    const console_sink* console = nullptr;
    FILE* document_stream = nullptr;
    bool document_open = false;
    char doc_name[path_max];  // default_doc_name until a document is named
    int doc_line_count = 0;  // texts holding a line feed since the last reset
    char doc_text[doc_text_size];
    char stream_buffer[document_buffer_size];  // the stream writes through it

    document() noexcept;
    document(const document&) = delete;
    document& operator=(const document&) = delete;
};

// Opens the document under doc.doc_name. Returns false with errno set.
bool open_document_stream(document& doc);

// Opens the document as a sink, for a caller that wants the model of its
// sources and not their documents: the texts are counted as for any
// document and go to the null device, so that the writing path has no
// case of its own. Returns false with errno set.
bool open_document_sink(document& doc);

// A document kept in memory instead of a file: the first `limit` bytes
// written are kept in bytes[0, kept), and written counts every byte. When
// more room cannot be had, the bytes that do not fit are counted and not
// kept, as those past the limit: the writing never fails for memory.
struct document_memory {
    size_t limit = 0;
    char* bytes = nullptr;  // malloc'd, room bytes
    size_t room = 0;
    size_t kept = 0;
    size_t written = 0;
};

// Opens the document as a stream into memory, for a caller that wants
// each source's document as vantrel would write it: the texts go through
// the same writing path (same stream buffer, CR LF line ends) and land in
// memory, which must outlive the open document. Returns false with errno
// set.
bool open_document_memory(document& doc, document_memory& memory);

// Hands what the stream still holds to its memory; false when the stream
// has failed.
bool flush_document_memory(document& doc);

// Empties memory for the next document, keeping its room.
void clear_document_memory(document_memory& memory);

// Frees memory's room (the document must be closed).
void release_document_memory(document_memory& memory);

// Closes the document; false when its last data could not be stored.
bool close_document_stream(document& doc);

// Closes the document if it is still open (a run stopped in process).
void release_document(document& doc);

// Writes doc_text. Debug lines are held back unless -M. A failed write ends
// the run with status 3.
void write_doc_line(document& doc);

// Formats into doc_text and writes it. Input is only ever an argument.
void write_doc_format(document& doc, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The texts written for every line and entry skip the formatter: the same
// bytes as write_doc_format("%s", text), the same rules as write_doc_line.
void write_doc_text(document& doc, const char* text);
void write_doc_bytes(document& doc, const char* text, size_t length);

// Assemble a text in doc_text: each appends at position at and returns the
// new end, cutting what does not fit before doc_text's last byte (as the
// formatter would). Write the result with write_doc_bytes(doc, doc.doc_text, end).
size_t add_doc_text(document& doc, size_t at, const char* text);
size_t add_doc_blanks(document& doc, size_t at, size_t count);

// The failed-write stop: message and system error report for doc_name on
// doc.console, status 3.
[[noreturn]] void stop_on_write_failure(const document& doc);
