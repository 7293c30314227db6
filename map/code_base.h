// The code base: every program's record and what follows from all of them
// together: the copy members and who copies each, the missing members and
// who needs each, the CALL graph with each target resolved to a program of
// the code base, each program's page name, and the counts of the summary
// and of the index. The pages and the console only read these.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "map/program_data.h"

namespace vmap {

// One program's use of a member: copied by the source itself (depth 1) or
// by a member (via: that member's file) at depth 2 and more.
struct member_user {
    int program = 0;
    int depth = 1;
    std::string via;
    int line = 0;  // the COPY's line in the source or in via
};

struct member_use {
    std::string name;   // the member name without quotes (raw bytes)
    std::string file;   // found: the file; missing: empty
    std::string title;  // the title of its first use
    std::string error;  // missing: the reason of its first use
    std::vector<int> programs;  // indices into programs, each once, in order
    std::string page;
    std::vector<member_user> users;  // every COPY of it, in program order
};

// How a CALL target was matched: by a PROGRAM-ID, by a source's base
// name, by several programs equally well (ambiguous), or by none.
enum class resolution { program_id, base_name, ambiguous, unresolved };

// How a CALL graph edge hands control: a CALL of a literal (static), a
// name an identifier may hold when called (dynamic), CICS LINK or XCTL (of
// a literal or of a name its identifier may hold), or an identifier whose
// names are not known (unresolved dynamic: the edge names the identifier).
enum class call_kind { static_call, dynamic, cics_link, cics_xctl, unresolved_dynamic };

struct call_link {
    int from = 0;        // the calling program
    std::string target;  // the name the CALL names (raw bytes, brackets and quotes dropped)
    call_kind kind = call_kind::static_call;
    std::string identifier;  // called through an identifier: its name, else ""
    int to = -1;         // the called program, or -1
    resolution how = resolution::unresolved;
    std::vector<int> candidates;  // ambiguous: the programs it may name, in source order
};

// The figures of the summary, shared by the index and the console.
struct map_summary {
    int programs_read = 0;
    int skipped = 0;
    int sections = 0;
    int members_used = 0;
    int members_missing = 0;
    int unresolved_calls = 0;
    int ambiguous_calls = 0;
    int stopped = 0;
    int sql_tables = 0;
    int files = 0;
    int dynamic_resolved = 0;    // edges of a name an identifier may hold, to a program
    int dynamic_unresolved = 0;  // unresolved dynamic edges
    int cics_links = 0;          // edges of CICS LINK
    int cics_xctls = 0;          // edges of CICS XCTL
};

// A table that EXEC SQL names, its identity its schema and name compared
// without regard to case of ASCII letters (an unqualified name is its own
// identity), spelled as first found; and the programs naming it.
struct sql_table_user {
    int program = 0;
    std::vector<std::string> kinds;  // the statements' kinds, each once, in sql_kind_order
};

struct sql_table_use {
    std::string schema;
    std::string table;
    std::string page;
    std::vector<sql_table_user> users;  // in program order
};

// A file by its ASSIGN name across programs (a word's letters compared
// without regard to case, a literal exactly), with each SELECT of it.
struct file_user {
    int program = 0;
    std::string select;              // the SELECT name in that program
    std::vector<std::string> modes;  // OPEN modes, each once, in open_mode_order
    int reads = 0;
    int writes = 0;
    int rewrites = 0;
    int deletes = 0;
};

struct file_use {
    std::string assign;
    bool literal = false;
    std::string page;
    std::vector<file_user> users;  // in program order
};

// The orders in which kinds and modes are listed.
extern const char* const sql_kind_order[6];
extern const char* const open_mode_order[4];

// What follows for one program from the whole code base.
struct program_facts {
    std::vector<size_t> calls;      // its entries of code_base::calls, in order
    std::vector<int> tree_calls;    // per module tree line: the program a CALL line calls, else -1
    std::vector<int> unused_calls;  // the same per line of the unused trees
    std::vector<int> tree_links;    // per module tree line: its entry of code_base::calls, else -1
    std::vector<int> unused_links;  // the same per line of the unused trees
    std::vector<size_t> ambiguous_in;  // the ambiguous entries of code_base::calls that may name it
    std::vector<int> part_members;  // per part: its entry of code_base::members when found, else -1
    size_t missing_parts = 0;
    size_t unused_sections = 0;     // unused_section_count(...)
    std::vector<int> sql_tables;    // per SQL table record: its entry of code_base::sql_tables
    std::vector<int> files;         // per selected file: its entry of code_base::files
    size_t table_count = 0;         // the distinct tables it names
    size_t file_count = 0;          // the distinct files it selects
    std::vector<int> text_files;    // per faithful file (fact_line::file): its entry of code_base::text_files
};

// A source or member file the site shows line by line on a page of its own,
// once however many programs read it.
struct text_file {
    std::string path;
    std::string page;
};

struct code_base {
    std::vector<program_data> programs;  // in source order, the unreadable ones too
    std::vector<std::string> pages;      // per program: its page's file name
    std::vector<member_use> members;     // found members, by file
    std::vector<member_use> missing;     // missing members, by name; most needed first
    std::vector<call_link> calls;        // one per program, kind, target and identifier, in table order
    std::vector<sql_table_use> sql_tables;  // by identity, in the order of their keys
    std::vector<file_use> files;            // by ASSIGN name, in the order of their keys
    std::vector<std::vector<int>> callers;  // per program: the programs calling it
    std::vector<size_t> section_counts;     // per program: section_count(...), counted once
    std::vector<program_facts> facts;       // per program
    std::vector<text_file> text_files;      // every file a program's facts stand in, by first use
    map_summary summary;
};

// The distinct PROCEDURE DIVISION section names of a program: those of the
// SECTION table and every PERFORM's caller and callee.
std::set<std::string> section_names(const program_data& p);
// The same names as views into the record, in the same order.
std::vector<std::string_view> section_name_list(const program_data& p);
// The same names counted: section_names(p).size().
size_t section_count(const program_data& p);
// The sections of a program that its module tree does not reach: the names
// of the unused chapter (its trees' lines and the unperformed sections)
// that no section line of the module tree has. CALL lines name programs,
// and the module tree's root the program itself: neither is a section.
size_t unused_section_count(const program_data& p);

// What a record's counts are on its own: made on the thread that read it.
struct record_counts {
    size_t sections = 0;         // section_count(...)
    size_t unused_sections = 0;  // unused_section_count(...)
};
record_counts count_record(const program_data& p);

class task_pool;
// counts: per program, count_record's; empty: counted here. pool: when
// given, the parts that span programs are made on its threads side by
// side (the code base is the same).
code_base build_code_base(std::vector<program_data> programs, std::vector<record_counts> counts = {},
                          task_pool* pool = nullptr);

// What a CALL target names. First the PROGRAM-IDs and ENTRY names, then the sources' base
// names (the last path component up to the first ".") of each source's
// first program; at each level a
// name written the same byte for byte beats one that matches only with
// single-byte ASCII letters compared without regard to case (a CP932
// double-byte character is always compared exactly). Several programs
// matching at the best level make the target ambiguous; no match at all,
// or an empty name, leaves it unresolved.
struct call_resolution {
    int to = -1;
    resolution how = resolution::unresolved;
    std::vector<int> candidates;  // ambiguous: the programs matching, in source order
};

struct call_resolver {
    explicit call_resolver(const std::vector<program_data>& programs);
    call_resolution resolve(const std::string& target) const;

private:
    using key_list = std::vector<std::pair<std::string, int>>;  // sorted by name, then source order
    // The programs a level's list has under key, in source order.
    static std::vector<int> matches(const key_list& list, const std::string& key);
    key_list by_id_, by_id_folded_, by_base_, by_base_folded_;
};

// The CALL graph's edges of one program's CALL statements (its faithful
// facts, or the core's CALL entries: static), each kind, target and
// identifier once, in statement order, unresolved.
std::vector<call_link> program_call_links(const program_data& p, int from);
// The edge kind of a CALL statement's names: CICS LINK or XCTL by how it
// calls, else static for a literal and dynamic for an identifier.
call_kind call_kind_of(const call_record& c);

// The page and anchor of a line of a program's facts ("page.html#L12"), or
// "" when the line names no file of the program.
std::string line_href(const code_base& cb, size_t program, const fact_line& at);

// A file name for a page: prefix, the name's letters, digits, "-" and "_"
// in lower case, and a hash of the key's exact bytes, so that names that
// differ only in case or in dropped bytes get distinct files on any file
// system, and no name can leave the output folder. taken holds the names
// given so far; a clash adds a number.
using taken_names = std::unordered_set<std::string>;
std::string page_name(const std::string& prefix, const std::string& name, const std::string& key,
                      taken_names& taken);
// page_name in two steps: the name before a clash is numbered, then the
// name taken.
std::string page_name_base(const std::string& prefix, const std::string& name, const std::string& key);
std::string take_page_name(const std::string& base, taken_names& taken);

// The bytes with single-byte ASCII letters in upper case; both bytes of a
// CP932 double-byte character are kept as they are.
std::string upper_ascii(std::string s);
std::string base_name(const std::string& path);

}  // namespace vmap
