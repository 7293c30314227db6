// The system error report of the original host's standard library: the
// name, ": ", the system's text for errno and a line feed on the console's
// error stream; for an empty name only the text. The name may come in two
// pieces, for names composed of a prefix and a rest that no buffer has to
// hold together.
#pragma once

#include "host/console.h"

void report_system_error(const console_sink& console, const char* head, const char* tail = "");
