/*
 * Turns a change to a named member, program, file or table into the list of programs it reaches.
 * The things that use the changed name become seeds, and a search over the CALL edges turned
 * round, callee to caller, adds their callers. find_impact looks names up and map_impact takes
 * indexes, but both use the same seeds, ranks and edges, so they agree. Results hold indexes into
 * the map's programs, so impact_text and impact_json must be given the map that find_impact
 * searched.
 */
#include "map/impact.h"

#include <algorithm>
#include <numeric>

#include "map/console.h"
#include "map/json_text.h"
#include "map/map_names.h"

namespace vmap {

namespace {

// The order here is the order in which find_impact groups what it found, and impact_kind_of knows
// just these kinds.
const impact_kind all_kinds[] = {impact_kind::member, impact_kind::program, impact_kind::file, impact_kind::table};

// How a program is known in the output: its PROGRAM-ID, else its source.
std::string shown_name(const read_program& p) { return p.program_name.empty() ? p.source : p.program_name; }

// Each program's place in name order: PROGRAM-ID, then source, then index.
std::vector<int> name_ranks(const read_map& m) {
    // order lists program indexes by place and rank is its inverse: programs named C, A, B give
    // order 1, 2, 0 and rank 2, 0, 1.
    std::vector<int> order(m.programs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const read_program& x = m.programs[static_cast<size_t>(a)];
        const read_program& y = m.programs[static_cast<size_t>(b)];
        if (x.program_name != y.program_name) return x.program_name < y.program_name;
        if (x.source != y.source) return x.source < y.source;
        // Programs may share both name and source; the index settles the tie, so the unstable sort
        // still has one possible result.
        return a < b;
    });
    std::vector<int> rank(order.size());
    for (size_t i = 0; i < order.size(); ++i) rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    return rank;
}

// Callee to caller for every CALL edge: the resolved target, and each
// candidate of a target that names several (marked as a candidate). A
// CICS LINK or XCTL of a name an identifier may hold is marked dynamic.
std::vector<reach_edge> caller_edges(const read_map& m) {
    std::vector<reach_edge> edges;
    for (const read_call_edge& c : m.calls) {
        std::string kind = c.kind.empty() ? "call" : c.kind;
        if (!c.identifier.empty() && (c.kind == "cics-link" || c.kind == "cics-xctl")) kind += " dynamic";
        // A call with no resolved target (to below 0) adds no edge here, but its candidates below
        // still do.
        if (c.to >= 0) edges.push_back({c.to, c.from, kind});
        // The label is the kind if there is one, else how the call was resolved, else "call": a
        // kind of "cics-link" gives "cics-link candidate".
        const std::string candidate =
            (c.kind.empty() ? std::string(c.resolved_by.empty() ? "call" : c.resolved_by) : c.kind) + " candidate";
        for (int p : c.candidates) edges.push_back({p, c.from, candidate});
    }
    return edges;
}

// The member name of a member file, for the path through it.
std::string member_of_file(const read_map& m, const std::string& file) {
    for (const read_member& mem : m.copy_members)
        if (mem.file == file) return mem.name;
    // A file that belongs to no copy member stands for itself in the path.
    return file;
}

std::vector<reach_seed> member_seeds(const read_map& m, const read_member& mem) {
    std::vector<read_member_user> users = mem.users;
    // Shallow uses go first, so a program that copies the member both directly and through another
    // is seeded with the direct copy before the other. Being stable, the sort keeps the map's
    // order among equal depths.
    std::stable_sort(users.begin(), users.end(),
                     [](const read_member_user& a, const read_member_user& b) { return a.depth < b.depth; });
    std::vector<reach_seed> seeds;
    // Depth 1 is a direct copy. At depth 2 through the file of member B the label is "copy via B";
    // without a via there is nothing to name, so it stays "copy".
    for (const read_member_user& u : users)
        seeds.push_back({u.program, u.depth <= 1 || u.via.empty() ? "copy" : "copy via " + member_of_file(m, u.via)});
    for (int p : mem.programs) seeds.push_back({p, "copy"});
    return seeds;
}

std::vector<reach_seed> resource_seeds(const read_resource& r) {
    std::vector<read_resource_user> users = r.users;
    // Ordering by program and then mode makes the seeds independent of the order of users in the
    // map.
    std::sort(users.begin(), users.end(), [](const read_resource_user& a, const read_resource_user& b) {
        return a.program != b.program ? a.program < b.program : a.mode < b.mode;
    });
    std::vector<reach_seed> seeds;
    for (const read_resource_user& u : users) seeds.push_back({u.program, u.mode.empty() ? "select" : u.mode});
    return seeds;
}

// A program's callers, transitively, without the program itself.
std::vector<reached> program_reach(const reach_graph& graph, size_t program) {
    // The program is its own seed, at distance 0, and is taken off the front of the result. Its
    // direct callers then stand at distance 1, which is why the writers below add nothing to a
    // program's distances.
    std::vector<reached> all = graph.reach({{static_cast<int>(program), "changed"}});
    if (!all.empty()) all.erase(all.begin());
    return all;
}

// What one find_impact call works out once and shares between all the names asked. It refers to
// the map without owning it.
struct impact_context {
    const read_map& m;
    std::vector<int> rank;
    reach_graph graph;
};

void add_members(const impact_context& c, const std::vector<read_member>& list, bool missing,
                 const std::string& name, std::vector<impact_target>& out) {
    // One name goes in for each entry, in list order, so that an index from match_names is also an
    // index into list.
    std::vector<std::string> names;
    for (const read_member& mem : list) names.push_back(mem.name);
    for (size_t i : match_names(names, name)) {
        impact_target t{impact_kind::member, list[i].name, -1, missing, {}};
        t.reach = c.graph.reach(member_seeds(c.m, list[i]));
        out.push_back(std::move(t));
    }
}

void add_resources(const impact_context& c, const std::vector<read_resource>& list, impact_kind kind,
                   const std::string& name, std::vector<impact_target>& out) {
    std::vector<std::string> names, bare_names;
    // An entry without a bare name repeats its full name, which keeps both lists parallel to list:
    // an index found in either picks the right entry.
    for (const read_resource& r : list) {
        names.push_back(r.name);
        bare_names.push_back(r.bare_name.empty() ? r.name : r.bare_name);
    }
    std::vector<size_t> found = match_names(names, name);
    // Bare names are tried only when no full name matched, so a match on the full name is never
    // mixed with tables of other schemas.
    if (found.empty()) found = match_names(bare_names, name);  // a table without its schema
    for (size_t i : found) {
        impact_target t{kind, list[i].name, -1, false, {}};
        t.reach = c.graph.reach(resource_seeds(list[i]));
        out.push_back(std::move(t));
    }
}

void add_programs(const impact_context& c, const std::string& name, std::vector<impact_target>& out) {
    std::vector<std::string> names;
    for (const read_program& p : c.m.programs) names.push_back(p.program_name);
    std::vector<size_t> found = match_names(names, name);
    // Several programs can match, even with the same PROGRAM-ID; rank then orders them by source
    // and index.
    std::sort(found.begin(), found.end(), [&](size_t a, size_t b) { return c.rank[a] < c.rank[b]; });
    for (size_t i : found) {
        // Setting the program index is what marks this target as a program for the writers: they
        // show its source and leave its distances as they are.
        impact_target t{impact_kind::program, c.m.programs[i].program_name, static_cast<int>(i), false, {}};
        t.reach = program_reach(c.graph, i);
        out.push_back(std::move(t));
    }
}

// The pool from which close names are offered. Missing members count as members here, as they do
// in the search.
std::vector<std::string> names_of_kind(const read_map& m, impact_kind k) {
    std::vector<std::string> names;
    switch (k) {
    case impact_kind::member:
        for (const auto* list : {&m.copy_members, &m.missing_members})
            for (const read_member& mem : *list) names.push_back(mem.name);
        break;
    case impact_kind::program:
        for (const read_program& p : m.programs) names.push_back(p.program_name);
        break;
    case impact_kind::file:
        for (const read_resource& r : m.files) names.push_back(r.name);
        break;
    case impact_kind::table:
        for (const read_resource& r : m.sql_tables) names.push_back(r.name);
        break;
    }
    return names;
}

// impact_text passes every string from the map or the query through this before printing it.
std::string text_of(const std::string& s) { return console_text(valid_utf8(s)); }

}  // namespace

// Ranks and edges are worked out once here; the methods below only make seeds and search the
// finished graph.
map_impact::map_impact(const read_map& m) : m_(m), graph_(name_ranks(m), caller_edges(m)) {}

// The index counts within the list that missing selects. One past the end gives an empty result,
// the same as a member that reaches nothing.
std::vector<reached> map_impact::of_member(size_t member, bool missing) const {
    const std::vector<read_member>& list = missing ? m_.missing_members : m_.copy_members;
    return member < list.size() ? graph_.reach(member_seeds(m_, list[member])) : std::vector<reached>{};
}

std::vector<reached> map_impact::of_program(size_t program) const {
    return program < m_.programs.size() ? program_reach(graph_, program) : std::vector<reached>{};
}

// Programs that use the file are the seeds, so they stand at distance 0 here; find_impact returns
// the same numbers, and only the writers add the extra step.
std::vector<reached> map_impact::of_file(size_t file) const {
    return file < m_.files.size() ? graph_.reach(resource_seeds(m_.files[file])) : std::vector<reached>{};
}

std::vector<reached> map_impact::of_table(size_t table) const {
    return table < m_.sql_tables.size() ? graph_.reach(resource_seeds(m_.sql_tables[table])) : std::vector<reached>{};
}

const char* impact_kind_name(impact_kind k) {
    switch (k) {
    case impact_kind::member: return "member";
    case impact_kind::program: return "program";
    case impact_kind::file: return "file";
    case impact_kind::table: return "table";
    }
    return "member";
}

// The word must match exactly, case included; when none does, k keeps its old value.
bool impact_kind_of(const std::string& word, impact_kind& k) {
    for (impact_kind each : all_kinds)
        if (word == impact_kind_name(each)) {
            k = each;
            return true;
        }
    return false;
}

std::vector<impact_answer> find_impact(const read_map& m, const impact_query& q) {
    // Needed twice: by the graph, and by add_programs to order its matches.
    const std::vector<int> rank = name_ranks(m);
    const impact_context c{m, rank, reach_graph(rank, caller_edges(m))};
    std::vector<impact_answer> answers;
    // Each name asked gets one answer, in the order asked, whether or not anything was found.
    for (const std::string& name : q.names) {
        impact_answer a;
        a.asked = name;
        for (impact_kind k : all_kinds) {
            if (q.one_kind && k != q.kind) continue;
            if (k == impact_kind::member) {
                add_members(c, m.copy_members, false, name, a.found);
                add_members(c, m.missing_members, true, name, a.found);
            } else if (k == impact_kind::program) {
                add_programs(c, name, a.found);
            } else {
                add_resources(c, k == impact_kind::file ? m.files : m.sql_tables, k, name, a.found);
            }
        }
        // Close names come only from the kinds that were searched, so a query for one kind never
        // suggests another.
        if (a.found.empty()) {
            std::vector<std::string> names;
            for (impact_kind k : all_kinds)
                if (!q.one_kind || k == q.kind)
                    for (std::string& n : names_of_kind(m, k)) names.push_back(std::move(n));
            a.close = close_names(names, name);
        }
        answers.push_back(std::move(a));
    }
    return answers;
}

std::string impact_text(const read_map& m, const std::vector<impact_answer>& answers) {
    // The root is taken from all programs, not just those reached, so a source is shortened alike
    // whatever was asked.
    std::vector<std::string> sources;
    for (const read_program& p : m.programs) sources.push_back(p.source);
    const std::string root = mapped_root(sources);
    std::string out;
    for (const impact_answer& a : answers) {
        if (a.found.empty()) {
            out += text_of(a.asked) + ": not in the map";
            if (!a.close.empty()) {
                out += "; close names:";
                for (const std::string& n : a.close) out += " " + text_of(n);
            }
            out += "\n";
            continue;
        }
        for (const impact_target& t : a.found) {
            out += std::string(impact_kind_name(t.kind)) + " " + text_of(t.name);
            if (t.missing) out += " (missing)";
            if (t.program >= 0) out += " (" + text_of(relative_to(root, m.programs[static_cast<size_t>(t.program)].source)) + ")";
            out += ": " + std::to_string(t.reach.size()) + (t.reach.size() == 1 ? " program\n" : " programs\n");
            const reach_paths paths(t.reach);
            for (const reached& r : t.reach) {
                const read_program& p = m.programs[static_cast<size_t>(r.program)];
                // A seed's distance is 0, yet it is one step from a changed member, file or table,
                // hence the added 1. If A copies DATES and B calls A, B has distance 1 and prints
                // "distance 2: DATES -[copy]-> A -[call]-> B".
                out += "  " + text_of(shown_name(p)) + " (" + text_of(relative_to(root, p.source)) + "), distance " +
                       std::to_string(t.program >= 0 ? r.distance : r.distance + 1) + ": " + text_of(t.name);
                for (const reached* step : paths.to(r))
                    out += " -[" + text_of(step->how) + "]-> " + text_of(shown_name(m.programs[static_cast<size_t>(step->program)]));
                out += "\n";
            }
        }
    }
    return out;
}

std::string impact_json(const read_map& m, const std::vector<impact_answer>& answers) {
    std::vector<std::string> sources;
    for (const read_program& p : m.programs) sources.push_back(p.source);
    const std::string root = mapped_root(sources);
    std::string out;
    {
        // The inner block ends the writer's life before the final newline is added to out.
        json_text t(out);
        json_writer& w = t.writer();
        w.StartObject();
        w.Key("names");
        w.StartArray();
        for (const impact_answer& a : answers) {
            w.StartObject();
            // Keys are written by hand in name order in each object, so a new one has to go in at
            // its sorted place.
            w.Key("close_names");
            w.StartArray();
            for (const std::string& n : a.close) put_json(w, n);
            w.EndArray();
            w.Key("found");
            w.StartArray();
            for (const impact_target& target : a.found) {
                w.StartObject();
                put_member(w, "kind", impact_kind_name(target.kind));
                put_member(w, "missing", target.missing);
                put_member(w, "name", target.name);
                w.Key("reached");
                w.StartArray();
                const reach_paths paths(target.reach);
                for (const reached& r : target.reach) {
                    const read_program& p = m.programs[static_cast<size_t>(r.program)];
                    w.StartObject();
                    put_member(w, "distance", target.program >= 0 ? r.distance : r.distance + 1);
                    w.Key("path");
                    w.StartArray();
                    for (const reached* step : paths.to(r)) {
                        const read_program& s = m.programs[static_cast<size_t>(step->program)];
                        w.StartObject();
                        put_member(w, "how", step->how);
                        // Unlike the plain text, an empty PROGRAM-ID is written as it is; the
                        // source beside it still tells the program.
                        put_member(w, "program", s.program_name);
                        put_member(w, "source", relative_to(root, s.source));
                        w.EndObject();
                    }
                    w.EndArray();
                    put_member(w, "program", p.program_name);
                    put_member(w, "source", relative_to(root, p.source));
                    w.EndObject();
                }
                w.EndArray();
                // Only a program target has a source of its own; for other kinds the key is left
                // out.
                if (target.program >= 0)
                    put_member(w, "source", relative_to(root, m.programs[static_cast<size_t>(target.program)].source));
                w.EndObject();
            }
            w.EndArray();
            put_member(w, "name", a.asked);
            w.EndObject();
        }
        w.EndArray();
        put_member(w, "root", root);
        w.EndObject();
    }
    out += "\n";
    return out;
}

}  // namespace vmap
