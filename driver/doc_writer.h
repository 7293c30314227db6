// The document writer: every byte of the document goes through
// write_doc_line. It owns the document line buffer, the line count and the
// document stream with its name.
#pragma once

#include <cstddef>
#include <cstdio>

#include "host/paths.h"
#include "host/text_output.h"

// Large enough for the longest text the program forms, so no text is ever
// cut: the title line with a source name of path_max - 1 bytes (4103 bytes)
// outgrows a parts-list line with a 250-byte name and a 250-byte title.
constexpr int doc_text_size = static_cast<int>(longest_text_output);

extern char doc_text[doc_text_size];
extern int doc_line_count;  // texts holding a line feed since the last reset

extern FILE* document_stream;
extern int document_open;
extern char doc_name[path_max];

// Writes doc_text. Debug lines (first byte "?") are held back unless -M.
// A failed write ends the run with status 3.
void write_doc_line();

// Formats into doc_text and writes it. Input is only ever an argument.
void write_doc_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The texts written for every line and entry skip the formatter: the same
// bytes as write_doc_format("%s", text), the same rules as write_doc_line.
void write_doc_text(const char* text);
void write_doc_bytes(const char* text, size_t length);

// Assemble a text in doc_text: each appends at position at and returns the
// new end, cutting what does not fit before doc_text's last byte (as the
// formatter would). Write the result with write_doc_bytes(doc_text, end).
size_t add_doc_text(size_t at, const char* text);
size_t add_doc_blanks(size_t at, size_t count);

// The failed-write stop: message, system error report for doc_name, status 3.
[[noreturn]] void stop_on_write_failure();
