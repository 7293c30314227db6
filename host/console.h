// The console: standard output and standard error, written as is. When
// both go to one place (2>&1), a message must stand after the output
// written before it, whole lines and characters between them, so standard
// output is flushed before anything is written to standard error.
#pragma once

#include <cstdio>

// Standard error, once standard output has been flushed. errno is kept, so
// that the report of a failed call still tells why it failed.
FILE* error_stream();
