// The console: where the core writes its output lines (vantrel's standard
// output) and its messages (vantrel's standard error). The run holds one
// console_sink and hands it down; the core never names the process's
// streams itself. When both streams go to one place (2>&1), a message must
// stand after the output written before it, whole lines and characters
// between them, so the output stream is flushed before anything is written
// to the error stream.
#pragma once

#include <cstdio>

// A null stream discards what would go to it, and nothing is formatted for
// it: console_sink{} discards everything.
struct console_sink {
    FILE* output = nullptr;
    FILE* errors = nullptr;
};

// vantrel's own console: standard output and standard error. Only the
// program's entry point makes it.
console_sink process_console();

// Writes to the output stream.
void console_text(const console_sink& console, const char* text);
void console_format(const console_sink& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes to the error stream, once the output stream has been flushed.
// errno is kept, so that the report of a failed call still tells why it
// failed.
void console_error(const console_sink& console, const char* format, ...) __attribute__((format(printf, 2, 3)));
