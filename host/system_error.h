// The system error report of the original host's standard library: the
// name, ": ", the system's text for errno and a line feed on standard error;
// for an empty name only the text. The name may come in two pieces, for
// names composed of a prefix and a rest that no buffer has to hold together.
#pragma once

void report_system_error(const char* head, const char* tail = "");
