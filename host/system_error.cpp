/*
 * Reports the errno current at the call, so nothing that may change it should come between failure
 * and report.
 */
#include "host/system_error.h"

#include <cerrno>
#include <cstring>

void report_system_error(const console_sink& console, const char* head, const char* tail) {
    if (console.errors == nullptr) return;
    const char* text = std::strerror(errno);
    if (head[0] == 0 && tail[0] == 0)
        console_error(console, "%s\n", text);
    else
        console_error(console, "%s%s: %s\n", head, tail, text);
}
