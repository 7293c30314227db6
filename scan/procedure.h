// The PROCEDURE DIVISION steps: the header sentence, section headers with
// their descriptions, PERFORM and CALL edges, and the "G" describe rule.
#pragma once

#include "scan/scanner.h"

// For one code line while the PROCEDURE DIVISION is being read; words are
// where the statement words stand in it (find_statement_words).
void procedure_steps(scanner& s, const unsigned char* line, int length, const int* words);

// What every such line does after its statements, or instead of them while
// the header sentence is open: a line ending in "." ends the open header
// sentence; any other line ends what the pending comment describes.
void finish_procedure_line(scanner& s, const unsigned char* line, int length);

// For one accepted comment line, once it is the pending comment: a comment
// beginning with "G" right after a section header describes that section.
void describe_rule(scanner& s);
