/*
 * Builds in memory the read_map form of a code base, without going through JSON text. One pass per
 * list fills programs, members, calls, files and SQL tables in their source order, turning names
 * into text through the converter and enum values into the names map_json.h declares. Program
 * numbers are copied unchanged, so the order of the programs has to stay as it is.
 */
#include "map/map_of_code_base.h"

#include "map/map_json.h"

namespace vmap {

namespace {

// Flattens a list into one text: "A" and "B" become "A,B", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

// Serves both the found and the missing members; a use without a file leaves m.file as it was
// constructed.
read_member member_of(const member_use& use, const cp932_converter& c) {
    read_member m;
    m.name = c.convert(use.name).text;
    if (!use.file.empty()) m.file = c.convert(use.file).text;
    m.programs = use.programs;
    m.users.reserve(use.users.size());
    for (const member_user& u : use.users)
        m.users.push_back({u.program, u.depth, u.line, u.via.empty() ? std::string() : c.convert(u.via).text});
    return m;
}

}  // namespace

read_map map_of_code_base(const code_base& cb, const cp932_converter& c) {
    read_map m;
    m.version = newest_map_version;
    // Each list made at its size: grown by doubling, up to half of its
    // room would stay unused through the writing.
    m.programs.reserve(cb.programs.size());
    m.copy_members.reserve(cb.members.size());
    m.missing_members.reserve(cb.missing.size());
    m.calls.reserve(cb.calls.size());
    m.files.reserve(cb.files.size());
    m.sql_tables.reserve(cb.sql_tables.size());
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        read_program p;
        p.source = c.convert(cb.programs[i].source).text;
        p.status = status_name(cb.programs[i].status);
        p.program_name = c.convert(cb.programs[i].program_name).text;
        // callers runs parallel to programs, so it needs an entry for every program index.
        p.callers = cb.callers[i];
        m.programs.push_back(std::move(p));
    }
    for (const member_use& use : cb.members) m.copy_members.push_back(member_of(use, c));
    for (const member_use& use : cb.missing) m.missing_members.push_back(member_of(use, c));
    for (const call_link& l : cb.calls) {
        read_call_edge e;
        e.from = l.from;
        e.target = c.convert(l.target).text;
        e.to = l.to;
        e.resolved_by = resolution_name(l.how);
        // Candidates are carried over only for an ambiguous call; for any other resolution the
        // edge's list stays as constructed.
        if (l.how == resolution::ambiguous) e.candidates = l.candidates;
        e.kind = call_kind_name(l.kind);
        if (!l.identifier.empty()) e.identifier = c.convert(l.identifier).text;
        m.calls.push_back(std::move(e));
    }
    for (const file_use& f : cb.files) {
        read_resource r;
        r.name = c.convert(f.assign).text;
        r.users.reserve(f.users.size());
        for (const file_user& u : f.users) r.users.push_back({u.program, joined(u.modes)});
        m.files.push_back(std::move(r));
    }
    for (const sql_table_use& t : cb.sql_tables) {
        read_resource r;
        const std::string schema = c.convert(t.schema).text;
        r.bare_name = c.convert(t.table).text;
        // The name is qualified only when there is a schema: "S" and "T" give "S.T", while no
        // schema gives just "T". bare_name holds "T" in both cases.
        r.name = schema.empty() ? r.bare_name : schema + "." + r.bare_name;
        r.users.reserve(t.users.size());
        for (const sql_table_user& u : t.users) r.users.push_back({u.program, joined(u.kinds)});
        m.sql_tables.push_back(std::move(r));
    }
    return m;
}

}  // namespace vmap
