// A map.json read back into plain structs, for the commands that work on a
// map already written (impact, diff). Versions 3 and 4 are read; a member
// that a version lacks, or that this reader does not know, is left empty.
// To read one more field: add it to the struct here and take it in
// map_reader.cpp's reader of that object.
#pragma once

#include <string>
#include <vector>

namespace vmap {

// A CALL statement of a program (programs[].calls).
struct read_statement_call {
    std::string target;
    std::string kind;  // literal, identifier
    std::string from;  // the procedure it stands in
};

struct read_program {
    std::string source;
    std::string status;  // read, unreadable
    std::string program_name;
    std::vector<int> callers;
    std::vector<std::string> parts;       // the member of each COPY (copies[].member)
    std::vector<std::string> sections;    // sections[].name
    std::vector<std::string> procedures;  // procedures[].name
    std::vector<read_statement_call> calls;
};

// A COPY of a member (copy_members[].users, missing_members[].users).
struct read_member_user {
    int program = -1;
    int depth = 1;
    int line = 0;
    std::string via;  // depth 2 and more: the member file holding the COPY
};

struct read_member {
    std::string name;
    std::string file;  // empty for a missing member
    std::vector<int> programs;
    std::vector<read_member_user> users;
};

// A CALL edge of the code base (top-level calls).
struct read_call_edge {
    int from = -1;
    std::string target;
    int to = -1;  // -1: null
    std::string resolved_by;
    std::vector<int> candidates;
    std::string kind;  // version 4: static, dynamic, cics-link, cics-xctl, ...; empty in 3
    std::string identifier;  // version 4: called through this identifier; "" for a literal
};

// Version 4: a file or SQL table and the programs that use it.
struct read_resource_user {
    int program = -1;
    std::string mode;  // how the program uses it: its OPEN modes or statement kinds, joined by ","
};

struct read_resource {
    std::string name;       // a file's ASSIGN name; a table's SCHEMA.TABLE, or TABLE unqualified
    std::string bare_name;  // a table's name without its schema; "" for a file
    std::vector<read_resource_user> users;
};

struct read_map {
    int version = 0;
    std::vector<read_program> programs;
    std::vector<read_member> copy_members;
    std::vector<read_member> missing_members;
    std::vector<read_call_edge> calls;
    std::vector<read_resource> files;       // version 4
    std::vector<read_resource> sql_tables;  // version 4
};

constexpr int oldest_map_version = 3;
constexpr int newest_map_version = 4;

struct map_reading {
    read_map map;
    std::string error;  // empty: read; else why not, naming the file
};

// The map.json text of file (named in messages) read.
map_reading parse_map_json(const std::string& text, const std::string& file);
// The file read and parsed.
map_reading read_map_json(const std::string& file);

}  // namespace vmap
