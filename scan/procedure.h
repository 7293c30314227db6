// The PROCEDURE DIVISION steps: the header sentence, section headers with
// their descriptions, PERFORM and CALL edges, and the "G" describe rule.
#pragma once

// For one code line while the PROCEDURE DIVISION is being read; words are
// where the statement words stand in it.
void procedure_steps(const unsigned char* line, int length, const int* words);

// The same for a line without SECTION, PERFORM or CALL: it ends the header
// sentence when that is open and the line ends in ".", or else it ends what
// the pending comment describes. Reads no byte past the line.
void wordless_procedure_line(const unsigned char* line, int length);

// For one accepted comment line, once it is the pending comment: a comment
// beginning with "G" right after a section header describes that section.
void describe_rule();
