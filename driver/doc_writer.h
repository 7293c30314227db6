// The document writer: every byte of the document goes through
// write_doc_line. It owns the document line buffer, the line count and the
// document stream with its name.
#pragma once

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

// The failed-write stop: message, system error report for doc_name, status 3.
[[noreturn]] void stop_on_write_failure();
