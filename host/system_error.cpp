#include "host/system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/console.h"

void report_system_error(const char* head, const char* tail) {
    const char* text = std::strerror(errno);
    if (head[0] == 0 && tail[0] == 0)
        std::fprintf(error_stream(), "%s\n", text);
    else
        std::fprintf(error_stream(), "%s%s: %s\n", head, tail, text);
}
