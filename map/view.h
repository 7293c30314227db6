// What the pages show, in UTF-8: every name, title, description and path
// of the records converted once from its CP932 bytes, in the readable form
// (the text, and " {hex}" of the bytes after it when they do not convert
// exactly; see readable()). Not yet escaped: the page writers escape each
// text where they write it into a page.
#pragma once

#include <string>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

// A COPY statement of the parts list, its texts by index (see name_of()).
struct part_view {
    int member = -1;  // as written (quotes included)
    int title = -1;
    int file = -1;    // found: the file
    int error = -1;   // not found: the reason
    bool found = false;
};

// A section and its description, by index (see name_of()).
struct section_view {
    int name = -1;
    int desc = -1;
};

// One drawn line of a tree, as tree_line; its name and description by
// index (see name_of()): a tree draws its few names again and again.
struct line_view {
    int tree = 0;
    int depth = 0;
    int name = -1;
    int desc = -1;
    entry_kind kind = entry_kind::perform;
    bool has_desc = false;
    bool repeated = false;
    bool has_children = false;
};

// A line that reaches a procedure, as its page lists it. Its names stand
// by index (see name_of()): a program's few procedure names stand in
// most of its lines, and each would otherwise be held once a line.
// Files are named by index into program_view::files (0: the source).
struct reach_view {
    int from = -1;   // the procedure the statement stands in; -1: before any
    int first = -1;  // a THRU range: its first and last procedure, else -1
    int last = -1;
    const char* how = "perform";  // "perform" or "go-to": a constant text
    int file = 0;
    int line = 0;
};

struct procedure_view {
    std::string name;
    int desc = -1;  // by index (see name_of())
    int file = 0;  // of its header
    int line = 0;
    bool is_section = false;
    bool declarative = false;
    int section = -1;  // a paragraph's section by name_of(), -1 outside any
    std::vector<reach_view> reached;
};

struct diagnostic_view {
    std::string kind;
    std::string text;
    int file = 0;
    int line = 0;
};

// A CICS command, an SQL table's statement and a file of FILE-CONTROL, as a
// program's page lists them (files by index into program_view::files).
struct cics_view {
    std::string kind;  // as map.json names it
    std::string name;
    std::string mapset;
    int file = 0;
    int line = 0;
};

struct sql_view {
    std::string kind;
    std::string table;  // SCHEMA.TABLE, or TABLE unqualified
    std::string cursor;
    int file = 0;
    int line = 0;
};

struct file_view {
    std::string name;  // the SELECT name
    std::string assign;
    int line = 0;
};

// One program as its pages show it: made from its record alone, so that it
// can be made as soon as the record is read.
struct program_view {
    std::string name;    // PROGRAM-ID
    std::string title;   // PROGRAM-ID, or the source's base name when it has none
    std::string source;
    std::string error;
    read_status status = read_status::read;
    std::string dialect;         // the core's own words, as the record has them
    std::string table_overflow;  // the same
    int counts[3] = {0, 0, 0};
    int parts_not_kept = 0;
    int data_sections_not_kept = 0;
    std::vector<part_view> parts;
    std::vector<std::string> data_sections;
    std::vector<section_view> sections;  // the SECTION table
    // The other section names of section_name_list, in its order.
    std::vector<std::string> undescribed_sections;
    std::vector<line_view> tree;
    std::vector<line_view> unused_trees;
    std::vector<section_view> unperformed;
    // The faithful reading's facts (faithful false: the record has none).
    bool faithful = false;
    std::vector<std::string> files;  // the source, then the members its lines name
    int first_line = 0;
    int last_line = 0;
    std::vector<std::string> attributes;  // "COMMON", "INITIAL", "RECURSIVE"
    std::vector<procedure_view> procedures;
    // The texts of the parts, tree lines, sections, procedure descriptions
    // and reaching lines that are no procedure's name, each once.
    std::vector<std::string> other_names;
    std::vector<diagnostic_view> diagnostics;
    std::vector<cics_view> cics;
    std::vector<sql_view> sql_tables;
    std::vector<file_view> selected_files;
};

// A table's name as shown: SCHEMA.TABLE, or TABLE when unqualified.
std::string table_name(const std::string& schema, const std::string& table);

// A text by index, as the parts, lines, sections and procedures of the
// view hold them: a procedure's name by its index, past them one of
// other_names, and "" for -1.
const std::string& name_of(const program_view& p, int name);

program_view make_program_view(const program_data& p, const cp932_converter& c);

struct member_view {
    std::string name;
    std::string file;
    std::string title;
    std::vector<std::string> via;  // per user: the member holding its COPY, "" for the source's own
};

// The view of the whole code base: its programs' views, and the texts of
// what spans programs, entry for entry as code_base holds them.
struct code_base_view {
    std::vector<program_view> programs;
    std::vector<member_view> members;
    std::vector<std::string> missing;       // the missing members' names
    std::vector<std::string> call_targets;  // per entry of calls
    std::vector<std::string> call_identifiers;  // per entry of calls: its identifier, or ""
    std::vector<std::string> sql_tables;  // per table: SCHEMA.TABLE, or TABLE unqualified
    std::vector<std::string> files;       // per file: its ASSIGN name
    std::vector<std::vector<std::string>> file_selects;  // per file, per user: the SELECT name
};

// programs: per program, its view as make_program_view made it (when the
// record was read); empty: made here.
code_base_view make_code_base_view(const code_base& cb, const cp932_converter& c,
                                   std::vector<program_view> programs = {});

}  // namespace vmap
