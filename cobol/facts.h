// What the faithful reading finds in a source: its programs, and in each
// its procedure, the statements that name other code, its COPYs, and what
// it names beyond them: CICS transactions and maps, SQL tables, files.
// Every fact carries its location (file and line).
#pragma once

#include <string>
#include <vector>

#include "cobol/diagnostics.h"
#include "cobol/source_lines.h"

namespace cobol {

// system: a member the SQL precompiler supplies (SQLCA, SQLDA) that no
// folder holds; it is not missing.
enum class copy_outcome { read, missing, cycle, too_deep, system };

struct copy_fact {
    std::string member;   // as written (a literal's quotes removed)
    std::string library;  // OF/IN library, "" when none
    bool from_literal = false;
    bool suppress = false;
    bool replacing = false;
    bool sql_include = false;    // EXEC SQL INCLUDE, not COPY
    bool system_member = false;  // SQLCA or SQLDA
    int depth = 1;        // 1: copied by the source itself
    location where;       // the COPY word
    int member_file = -1; // the member's file when read
    copy_outcome outcome = copy_outcome::missing;
};

enum class procedure_kind { section, paragraph };

struct procedure {
    procedure_kind kind = procedure_kind::paragraph;
    std::string name;
    std::string section;       // a paragraph's section, "" outside any
    bool declarative = false;  // between DECLARATIVES and END DECLARATIVES
    location header;
    location last;             // its last token
    std::string description;   // comment text around the header, normalised
};

enum class perform_form { once, times, until, varying };

struct perform_fact {
    std::string first;  // the target, or the first of a THRU range
    std::string last;   // the THRU range's last, "" without THRU
    perform_form form = perform_form::once;
    std::string from;   // the procedure it stands in, "" before the first
    location where;
};

struct go_to_fact {
    std::vector<std::string> targets;  // none: an altered GO TO
    bool depending = false;
    std::string from;
    location where;
};

// How a program hands control to another: CALL, or CICS LINK and XCTL.
enum class call_via { call, cics_link, cics_xctl };

// A name an identifier may hold when called: its VALUE, or a literal a
// MOVE puts in it; where: that VALUE's or MOVE's line.
struct call_candidate {
    std::string name;
    location where;
};

struct call_fact {
    std::string target;    // a literal's value, or the identifier as written
    bool literal = false;  // false: dynamic, an identifier
    call_via via = call_via::call;
    // A dynamic call's candidates, in the order they were found; none:
    // unresolved.
    std::vector<call_candidate> candidates;
    std::string from;
    location where;
};

struct cancel_fact {
    std::string target;  // a literal's value, or the identifier as written
    bool literal = false;
    std::string from;
    location where;
};

// CICS commands that name transactions and maps. Their names are kept as
// written (an identifier is not resolved).
enum class cics_kind { return_transid, start_transid, send_map, receive_map };

struct cics_fact {
    cics_kind kind = cics_kind::return_transid;
    std::string name;  // TRANSID's or MAP's operand
    bool literal = false;
    std::string mapset;  // MAPSET's operand, "" when none
    bool mapset_literal = false;
    std::string from;
    location where;  // the EXEC
};

// The statement in which EXEC SQL names a table. cursor: the SELECT of a
// DECLARE CURSOR; fetch: a FETCH through a cursor reads its tables.
enum class sql_kind { select, cursor, fetch, insert, update, delete_from };

struct sql_table_fact {
    sql_kind kind = sql_kind::select;
    std::string schema;  // "" when the name is not qualified
    std::string table;
    std::string cursor;  // cursor and fetch: the cursor's name
    std::string from;
    location where;      // the table's name (fetch: the FETCH)
};

enum class open_mode { input, output, i_o, extend };
enum class file_verb { open, read, write, rewrite, delete_record };

// A file of FILE-CONTROL: SELECT name ASSIGN TO assign. The ASSIGN name is
// the file's identity across programs, the SELECT's within one.
struct file_fact {
    std::string name;
    std::string assign;  // a literal's value, or the word as written
    bool assign_literal = false;
    location where;      // the SELECT
    location fd;         // its FD or SD; line 0: none
    std::vector<std::string> records;  // the FD's 01 records
};

struct file_io_fact {
    file_verb verb = file_verb::open;
    open_mode mode = open_mode::input;  // open only
    std::string file;    // the file's SELECT name; "" when a record names none
    std::string record;  // write and rewrite: the record as written
    std::string from;
    location where;
};

struct entry_fact {
    std::string name;
    location where;
};

struct data_section {
    std::string name;  // FILE, WORKING-STORAGE, ... as written
    location where;
};

struct program {
    std::string name;           // "" when the PROGRAM-ID names none
    bool name_literal = false;
    bool common = false;
    bool initial = false;
    bool recursive = false;
    int parent = -1;            // index of the containing program
    int depth = 0;              // 0: outermost
    location first;             // the IDENTIFICATION DIVISION header
    location program_id;        // line 0: the program has no PROGRAM-ID
    location last;              // the END PROGRAM, or the last token read
    bool ended = false;         // closed by END PROGRAM
    location procedure_division;  // line 0: none
    std::vector<data_section> data_sections;
    std::vector<procedure> procedures;
    std::vector<perform_fact> performs;
    std::vector<go_to_fact> go_tos;
    std::vector<call_fact> calls;
    std::vector<cancel_fact> cancels;
    std::vector<entry_fact> entries;
    std::vector<cics_fact> cics;
    std::vector<sql_table_fact> sql_tables;
    std::vector<file_fact> files;
    std::vector<file_io_fact> file_ios;
    std::vector<int> copies;    // indexes into source_facts::copies
};

struct source_facts {
    int file = 0;
    std::vector<program> programs;
    std::vector<copy_fact> copies;
    std::vector<directive_note> directives;
    std::vector<diagnostic> diagnostics;
};

}  // namespace cobol
