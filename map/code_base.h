// The code base: every program's record and what follows from all of them
// together: the copy members and who copies each, the missing members and
// who needs each, the CALL graph with each target resolved to a program of
// the code base, and each program's page name.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "map/program_data.h"

namespace vmap {

struct member_use {
    std::string name;   // the member name without quotes (raw bytes)
    std::string file;   // found: the file; missing: empty
    std::string title;  // the title of its first use
    std::string error;  // missing: the reason of its first use
    std::vector<int> programs;  // indices into programs, each once, in order
    std::string page;
};

enum class resolution { program_id, base_name, unresolved };

struct call_link {
    int from = 0;        // the calling program
    std::string target;  // the name the CALL names (raw bytes, brackets and quotes dropped)
    int to = -1;         // the called program, or -1
    resolution how = resolution::unresolved;
};

struct code_base {
    std::vector<program_data> programs;  // in source order, the unreadable ones too
    std::vector<std::string> pages;      // per program: its page's file name
    std::vector<member_use> members;     // found members, by file
    std::vector<member_use> missing;     // missing members, by name; most needed first
    std::vector<call_link> calls;        // one per program and target, in table order
    std::vector<std::vector<int>> callers;  // per program: the programs calling it
    std::vector<size_t> section_counts;     // per program: section_count(...), counted once
};

// The distinct PROCEDURE DIVISION section names of a program: those of the
// SECTION table and every PERFORM's caller and callee.
std::set<std::string> section_names(const program_data& p);
// The same names as views into the record, in the same order.
std::vector<std::string_view> section_name_list(const program_data& p);
// The same names counted: section_names(p).size().
size_t section_count(const program_data& p);

// jobs: how many threads may share the work.
code_base build_code_base(std::vector<program_data> programs, int jobs = 1);

// The program a CALL target names: by PROGRAM-ID, else by a source's base
// name (its last path component up to the first "."), ASCII letters
// compared without regard to case; -1 when none.
struct call_resolver {
    explicit call_resolver(const std::vector<program_data>& programs);
    int resolve(const std::string& target, resolution* how) const;

private:
    std::vector<std::pair<std::string, int>> by_id_, by_base_;
};

// A file name for a page: prefix, the name's letters, digits, "-" and "_"
// in lower case, and a hash of the key's exact bytes, so that names that
// differ only in case or in dropped bytes get distinct files on any file
// system, and no name can leave the output folder. taken holds the names
// given so far; a clash adds a number.
using taken_names = std::unordered_set<std::string>;
std::string page_name(const std::string& prefix, const std::string& name, const std::string& key,
                      taken_names& taken);

std::string upper_ascii(std::string s);
std::string base_name(const std::string& path);

}  // namespace vmap
