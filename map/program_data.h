// The map's record of one program: what the scan and the report of the core
// found in one source, in the core's own terms. Every name, title and
// description is kept as the raw CP932 bytes of the source; conversion to
// UTF-8 happens only where the map writes its outputs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cobol/facts.h"

namespace vmap {

// One COPY statement of the parts list, in source order.
struct part_entry {
    std::string member;  // the member name as written (quotes included)
    std::string file;    // the file it resolved to; empty when not found
    std::string error;   // why it was not found (system error text), else empty
    std::string title;   // "[...]" as vantrel writes it; empty when none
    bool found = false;
};

struct section_entry {
    std::string name;
    std::string desc;
};

enum class entry_kind { root, perform, call };

// One PERFORM-table entry in table order: entry 0 is the root (empty
// caller, the program as callee); a CALL's callee is "[" word "]".
struct call_entry {
    std::string caller;
    std::string callee;
    entry_kind kind = entry_kind::perform;
};

// One drawn line of a tree. tree counts the trees of a chapter: the module
// tree is one tree unless it is drawn in parts (the root with its first
// level, then each first-level section on its own).
struct tree_line {
    int tree = 0;
    int depth = 0;
    std::string name;   // as drawn (a name beginning with "?" is drawn empty: no -M)
    std::string desc;   // the section's first description
    bool has_desc = false;
    entry_kind kind = entry_kind::perform;
    // The section was expanded on an earlier line of the document (it is
    // performed from several places): what it performs was drawn from
    // there, so this line shows at most what was still left.
    bool repeated = false;
    bool has_children = false;  // children drawn under this line
};

enum class read_status { read, unreadable, stopped };

// Where a fact of the faithful reading stands: its file, by index into its
// program's files (0: the source; else a member, as it was found), and its
// line (1-based).
struct fact_line {
    int file = 0;
    int line = 0;
};

struct procedure_fact {
    std::string name;
    std::string section;  // a paragraph's section, "" outside any
    std::string desc;
    bool is_section = false;
    bool declarative = false;
    fact_line at;    // the header
    fact_line last;  // its last token
};

struct perform_record {
    std::string first;
    std::string last;  // THRU's last, "" without
    const char* form = "once";  // "once", "times", "until" or "varying": a constant text
    std::string from;  // the procedure it stands in, "" before any
    fact_line at;
};

struct go_to_record {
    std::vector<std::string> targets;  // none: an altered GO TO
    bool depending = false;
    std::string from;
    fact_line at;
};

// A name an identifier may hold when called: its VALUE, or a literal a
// MOVE puts in it (at: that VALUE's or MOVE's line).
struct call_candidate_record {
    std::string name;
    fact_line at;
};

struct call_record {
    std::string target;    // a literal's value, or the identifier as written
    bool literal = false;  // false: an identifier, called by the names it may hold
    cobol::call_via via = cobol::call_via::call;
    std::vector<call_candidate_record> candidates;  // an identifier's; none: unresolved
    std::string from;
    fact_line at;
};

struct cancel_record {
    std::string target;
    bool literal = false;
    std::string from;
    fact_line at;
};

// A CICS command naming a transaction or a map, its names as written.
struct cics_record {
    cobol::cics_kind kind = cobol::cics_kind::return_transid;
    std::string name;
    bool literal = false;
    std::string mapset;  // "" when none
    bool mapset_literal = false;
    std::string from;
    fact_line at;
};

// A table named by EXEC SQL, by the statement that names it.
struct sql_table_record {
    cobol::sql_kind kind = cobol::sql_kind::select;
    std::string schema;  // "" when the name is not qualified
    std::string table;
    std::string cursor;  // cursor and fetch: the cursor's name
    std::string from;
    fact_line at;
};

// A file of FILE-CONTROL (SELECT name ASSIGN TO assign).
struct file_record {
    std::string name;
    std::string assign;
    bool assign_literal = false;
    fact_line at;       // the SELECT
    fact_line fd;       // its FD or SD; line 0: none
    std::vector<std::string> records;
};

// OPEN (with its mode), READ, WRITE, REWRITE or DELETE of a file.
struct file_io_record {
    cobol::file_verb verb = cobol::file_verb::open;
    cobol::open_mode mode = cobol::open_mode::input;  // open only
    std::string file;  // the file's SELECT name; "" when a record names none
    std::string record;
    std::string from;
    fact_line at;
};

struct entry_record {
    std::string name;
    fact_line at;
};

struct copy_record {
    std::string member;   // as written, a literal's quotes removed
    std::string library;  // OF/IN library, "" when none
    int depth = 1;        // 1: copied by the source itself
    fact_line at;         // the COPY word (a member's line when depth > 1)
    std::string file;     // the member's file when read
    std::string outcome;  // "read", "missing", "cycle" or "too-deep"
};

struct diagnostic_record {
    std::string kind;  // the problem's name
    std::string text;
    fact_line at;
};

// A line that reaches a procedure: a PERFORM (alone or as a THRU range)
// or a GO TO.
struct performed_from {
    std::string procedure;
    std::string from;    // the procedure the statement stands in
    std::string how;     // "perform" or "go-to"
    std::string first;   // a THRU range: its first and last, else ""
    std::string last;
    fact_line at;
};

// The names map.json and the pages give the reading's kinds: "call",
// "cics-link", "cics-xctl"; "return-transid", "start-transid", "send-map",
// "receive-map"; "select", "cursor", "fetch", "insert", "update", "delete";
// "open", "read", "write", "rewrite", "delete"; "input", "output", "i-o",
// "extend".
const char* via_name(cobol::call_via via);
const char* cics_name(cobol::cics_kind kind);
const char* sql_name(cobol::sql_kind kind);
const char* verb_name(cobol::file_verb verb);
const char* mode_name(cobol::open_mode mode);

// One program as the faithful reading found it.
struct faithful_program {
    bool present = false;  // false: the record is the core's alone
    std::vector<std::string> files;  // what fact_line::file names: the source first
    int source_program = 0;  // its place among its source's programs
    int parent = -1;         // the containing program's index in the map, -1: none
    int depth = 0;
    bool common = false;
    bool initial = false;
    bool recursive = false;
    fact_line first;  // the IDENTIFICATION DIVISION header
    fact_line last;   // END PROGRAM, or the last token read
    std::vector<procedure_fact> procedures;
    std::vector<perform_record> performs;
    std::vector<go_to_record> go_tos;
    std::vector<call_record> calls;
    std::vector<cancel_record> cancels;
    std::vector<cics_record> cics;
    std::vector<sql_table_record> sql_tables;
    std::vector<file_record> selected_files;
    std::vector<file_io_record> file_uses;
    std::vector<entry_record> entries;
    std::vector<copy_record> copies;
    std::vector<diagnostic_record> diagnostics;
    // The lines reaching each procedure are not held: reached_from() makes
    // them from the performs and GO TOs where they are read.

    // The file a line stands in ("" for an index it does not have).
    const std::string& file_of(const fact_line& at) const;
};

// The most COPY statements (and bytes of their names and titles) and DATA
// DIVISION sections the core's model keeps of one program.
constexpr int parts_kept_max = 1024;
constexpr int part_texts_kept_max = 128 * 1024;
constexpr int data_sections_kept_max = 256;
// The most bytes of vantrel's document the record keeps of one source:
// documents are a few KB (4 KB at most in a code base of 10,000
// programs), and a page of more than a megabyte is no longer read.
constexpr size_t document_kept_max = 1024 * 1024;

struct program_data {
    std::string source;        // the source's path as the map named it
    std::string program_name;  // PROGRAM-ID
    std::string dialect;       // "default", "ibm" or "hit"
    read_status status = read_status::read;
    std::string error;         // unreadable: the reason; stopped: the stop's text
    std::vector<part_entry> parts;
    std::vector<std::string> data_sections;
    // COPY statements and DATA DIVISION sections past what the core's model
    // keeps of one program (the document has them all the same).
    int parts_not_kept = 0;
    int data_sections_not_kept = 0;
    std::vector<section_entry> sections;  // the SECTION table, tidied
    std::vector<call_entry> entries;
    std::vector<tree_line> tree;          // the module tree chapter
    std::vector<tree_line> unused_trees;  // unused chapter: unreached trees
    std::vector<section_entry> unperformed;  // unused chapter: unperformed sections
    // The three console counts: parts list (with headings), module tree,
    // unused chapter.
    int counts[3] = {0, 0, 0};
    // The run stopped on a full table (status 255 in vantrel): which one.
    std::string table_overflow;  // "perform", "section" or empty
    // vantrel's document of the source, the bytes `vantrel -O` writes for
    // it alone (up to a stop too): the first bytes up to the reader's limit
    // (document_kept_max unless set), and the count of all of them. Empty
    // for a source that was not read.
    std::string document;
    size_t document_size = 0;
    faithful_program faithful;
    // The core's record of the whole source, on its first program only,
    // when the run keeps it (the test build with VANTREL_MAP_CORE_RECORDS
    // set: map.json's "core", which the corpus agreement holds to
    // vantrel's documents).
    std::shared_ptr<const program_data> core;
};

// Field for field the same (tests and the fuzz target compare records).
bool operator==(const part_entry& a, const part_entry& b);
bool operator==(const section_entry& a, const section_entry& b);
bool operator==(const call_entry& a, const call_entry& b);
bool operator==(const tree_line& a, const tree_line& b);
bool operator==(const program_data& a, const program_data& b);

// The callee of a CALL entry without its brackets and quotes: the program
// name the CALL names, or empty when it names a data item (no quotes).
std::string call_target(const std::string& callee);

}  // namespace vmap
