/*
 * Passes plain text and printf-style messages to the stdio streams of the caller's console_sink,
 * keeping no state between calls.
 */
#include "host/console.h"

#include <cerrno>
#include <cstdarg>

console_sink process_console() { return console_sink{stdout, stderr}; }

void console_text(const console_sink& console, const char* text) {
    // A % in text is written as it stands, and no newline is added.
    if (console.output != nullptr) std::fputs(text, console.output);
}

void console_format(const console_sink& console, const char* format, ...) {
    if (console.output == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(console.output, format, args);
    va_end(args);
}

void console_error(const console_sink& console, const char* format, ...) {
    if (console.errors == nullptr) return;
    // Taken before fflush and vfprintf, since either may change errno.
    const int error = errno;
    if (console.output != nullptr) std::fflush(console.output);
    va_list args;
    va_start(args, format);
    std::vfprintf(console.errors, format, args);
    va_end(args);
    errno = error;
}
