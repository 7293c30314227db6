// The files of a program: SELECT name ASSIGN TO x in FILE-CONTROL, the
// 01 records of each FD and SD, and the statements that use them: OPEN
// with its modes (OPEN INPUT A B OUTPUT C), READ, WRITE and REWRITE of a
// record (its FD's file), DELETE. Names stay as written.
#pragma once

#include <cstddef>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/facts.h"
#include "cobol/tokens.h"

namespace cobol {

// SELECT at t[i]: the file's name and ASSIGN operand; false when no name
// follows SELECT.
bool read_select(const std::vector<token>& t, size_t i, file_fact& f);

// The file an FD or SD at t[i] describes: its index among files, -1 when
// none of them has that name.
int described_file(const std::vector<token>& t, size_t i, const std::vector<file_fact>& files);

// OPEN at t[i]: a fact per file named, at most max in out in all (false
// once the bound stops one).
bool read_open(const std::vector<token>& t, size_t i, std::vector<file_io_fact>& out, size_t max);

// READ, WRITE, REWRITE or DELETE at t[i]: false when it names no file or
// record. from and where are left to the caller.
bool read_file_verb(const std::vector<token>& t, size_t i, file_io_fact& f);

// WRITE and REWRITE name a record: each gets the file whose FD has it;
// a record no FD has is a diagnostic.
void resolve_records(std::vector<file_io_fact>& uses, const std::vector<file_fact>& files,
                     diagnostic_list& diagnostics);

}  // namespace cobol
