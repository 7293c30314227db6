// Text-mode writing of the document: every LF reaches the file as CR LF.
// Each call makes one write to the buffered stream; nothing is buffered here.
#pragma once

#include <cstddef>
#include <cstdio>

#include "host/paths.h"

// The longest text handed to write_text in one call (terminator included):
// room for a file name of path_max bytes and a few hundred bytes around it.
constexpr size_t longest_text_output = path_max + 512;

// Writes text[0, length) with LF turned into CR LF. Returns false once the
// stream's error indicator is set.
bool write_text(FILE* stream, const char* text, size_t length);

// Closes the stream. Returns false when its last data could not be stored.
bool close_text_output(FILE* stream);
