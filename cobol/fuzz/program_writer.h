// Well-formed fixed-format programs written from the fuzzer's bytes, with
// the facts the reading must find in them. Each line says which changes
// keep it valid COBOL: a case flip of its words, a re-flow of its text in
// area B. The members a program copies come from a small table; one of
// them (RAWM) holds bytes the fuzzer gives, and a program that copies it
// has no expected facts. Names the program gives its dynamic CALLs, SQL
// tables and files' ASSIGN literals hold hostile bytes (< > & quotes,
// control bytes, "</script>", double-byte characters): the facts must keep
// them as written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cobol/facts.h"
#include "cobol/fuzz/fuzz_bytes.h"

namespace cobol_fuzz {

struct written_line {
    std::string text;     // columns 1-72, columns 1-6 blank
    bool flip = false;    // its words may change case
    bool reflow = false;  // its text from column 12 may be broken into lines
    bool comment_entry = false;  // free text of a comment entry (AUTHOR.)
};

struct expected_procedure {
    cobol::procedure_kind kind = cobol::procedure_kind::paragraph;
    std::string name;
    std::string section;
    bool declarative = false;
};

struct expected_program {
    std::string name;
    bool name_literal = false;
    bool common = false;
    bool initial = false;
    int parent = -1;
    int depth = 0;
    bool ended = false;
    std::vector<std::string> data_sections;
    std::vector<expected_procedure> procedures;
    std::vector<cobol::perform_fact> performs;  // locations unused
    std::vector<cobol::go_to_fact> go_tos;
    std::vector<cobol::call_fact> calls;  // with their via and candidates
    std::vector<cobol::cancel_fact> cancels;
    std::vector<cobol::cics_fact> cics;
    std::vector<cobol::sql_table_fact> sql_tables;  // FETCHes' last, as the reading resolves them
    std::vector<cobol::file_fact> files;            // fd.line 1: it has an FD
    std::vector<cobol::file_io_fact> file_ios;
    std::vector<std::string> entries;
};

struct expected_copy {
    std::string member;
    int depth = 1;
    cobol::copy_outcome outcome = cobol::copy_outcome::read;
    bool sql_include = false;
    bool system_member = false;
};

struct expected_facts {
    bool known = true;  // false once the fuzzer's own member is copied
    std::vector<expected_program> programs;
    std::vector<expected_copy> copies;
    int missing_members = 0;
};

struct written_source {
    std::vector<written_line> lines;
    expected_facts facts;
};

written_source write_programs(byte_source& in);

// The member table: name and text. raw_member_name's text is given apart.
extern const char raw_member_name[];
const std::vector<std::pair<std::string, std::string>>& fixed_members();

// The lines joined by LF.
std::string joined(const std::vector<written_line>& lines);

}  // namespace cobol_fuzz
