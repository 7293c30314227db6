/*
 * Turns the reading of one source into the map's records, one per program, or a single nameless
 * one when no program was found. faithful_records converts the facts through converter, gives each
 * diagnostic to its owning program, and then has fill_record derive the page fields and draw the
 * module tree. Every location passes through one shared source_files, which grows as new files are
 * met, so all conversion has to end before a record takes the file table. procedure_entries works
 * on the converted facts alone, and its edges feed both the entries and the tree.
 */
#include "map/faithful.h"

#include <algorithm>
#include <map>
#include <set>

#include "map/procedure_tree.h"

namespace vmap {

namespace {

// The case for once leaves the switch, so a value outside the enum also reads "once".
const char* form_name(cobol::perform_form form) {
    switch (form) {
    case cobol::perform_form::times: return "times";
    case cobol::perform_form::until: return "until";
    case cobol::perform_form::varying: return "varying";
    case cobol::perform_form::once: break;
    }
    return "once";
}

// fill_record compares these words to decide which COPYs become parts and which of those count as
// found, so a changed spelling here has to change there too.
const char* outcome_name(cobol::copy_outcome outcome) {
    switch (outcome) {
    case cobol::copy_outcome::read: return "read";
    case cobol::copy_outcome::cycle: return "cycle";
    case cobol::copy_outcome::too_deep: return "too-deep";
    case cobol::copy_outcome::system: return "system";
    case cobol::copy_outcome::missing: break;
    }
    return "missing";
}

// The source's files in the order first named (the source first), each
// run file index mapped to its place there: every program of the source
// holds the same table.
struct source_files {
    source_files(const cobol::source_facts& facts, const cobol::file_table& run_files, const std::string& source)
        : run_files(run_files) {
        names.push_back(source);
        // Place 0 is the source under the name the caller gave, not under the run table's name for
        // it.
        place.emplace(facts.file, 0);
    }
    int index(int run_file) {
        auto known = place.find(run_file);
        if (known != place.end()) return known->second;
        // The name goes in first, so its place is the new size less one: after the source at 0,
        // the first other file gets 1, and meeting that file again returns 1 without adding a
        // name.
        names.push_back(run_files.name(run_file));
        return place.emplace(run_file, static_cast<int>(names.size() - 1)).first->second;
    }
    const cobol::file_table& run_files;
    std::vector<std::string> names;
    std::map<int, int> place;
};

struct converter {
    const cobol::source_facts& facts;
    const cobol::file_table& files;
    // A reference, so the const methods here can still add files to the shared table.
    source_files& local;

    fact_line at(const cobol::location& where) const { return {local.index(where.file), where.line}; }

    copy_record copy(const cobol::copy_fact& c) const {
        copy_record r;
        r.member = c.member;
        r.library = c.library;
        r.depth = c.depth;
        r.at = at(c.where);
        // The member's file is kept by name from the run's table. Only the COPY's own location
        // goes through local, so a member enters the file table once something standing in it is
        // converted.
        r.file = files.name(c.member_file);
        r.outcome = outcome_name(c.outcome);
        return r;
    }

    // Appends to f, so f has to start empty. The statements keep the order of the facts, which
    // procedure_entries relies on when it merges PERFORMs with CALLs.
    void take(const cobol::program& p, faithful_program& f) const {
        f.present = true;
        f.parent = p.parent;
        f.depth = p.depth;
        f.common = p.common;
        f.initial = p.initial;
        f.recursive = p.recursive;
        f.first = at(p.first);
        f.last = at(p.last);
        for (const cobol::procedure& h : p.procedures)
            f.procedures.push_back({h.name, h.section, h.description, h.kind == cobol::procedure_kind::section,
                                    h.declarative, at(h.header), at(h.last)});
        for (const cobol::perform_fact& s : p.performs)
            f.performs.push_back({s.first, s.last, form_name(s.form), s.from, at(s.where)});
        for (const cobol::go_to_fact& s : p.go_tos) f.go_tos.push_back({s.targets, s.depending, s.from, at(s.where)});
        for (const cobol::call_fact& s : p.calls) {
            call_record r{s.target, s.literal, s.via, {}, s.from, at(s.where)};
            for (const cobol::call_candidate& k : s.candidates) r.candidates.push_back({k.name, at(k.where)});
            f.calls.push_back(std::move(r));
        }
        for (const cobol::cancel_fact& s : p.cancels) f.cancels.push_back({s.target, s.literal, s.from, at(s.where)});
        for (const cobol::cics_fact& s : p.cics)
            f.cics.push_back({s.kind, s.name, s.literal, s.mapset, s.mapset_literal, s.from, at(s.where)});
        for (const cobol::sql_table_fact& s : p.sql_tables)
            f.sql_tables.push_back({s.kind, s.schema, s.table, s.cursor, s.from, at(s.where)});
        // Without an FD line the place stays {0, 0} and skips at(), which could otherwise add a
        // file to the table for a location that does not exist.
        for (const cobol::file_fact& s : p.files)
            f.selected_files.push_back({s.name, s.assign, s.assign_literal, at(s.where),
                                        s.fd.line > 0 ? at(s.fd) : fact_line{0, 0}, s.records});
        for (const cobol::file_io_fact& s : p.file_ios)
            f.file_uses.push_back({s.verb, s.mode, s.file, s.record, s.from, at(s.where)});
        for (const cobol::entry_fact& s : p.entries) f.entries.push_back({s.name, at(s.where)});
        // A program holds its COPYs as indexes into the source's common list; an index outside
        // that list is skipped.
        for (int c : p.copies)
            if (c >= 0 && static_cast<size_t>(c) < facts.copies.size())
                f.copies.push_back(copy(facts.copies[static_cast<size_t>(c)]));
    }
};

// Which program a diagnostic belongs to: the program whose COPY read the
// member it stands in, else the innermost program whose lines of the
// source hold it, else the first.
size_t owner_of(const cobol::diagnostic& d, const cobol::source_facts& facts) {
    const std::vector<cobol::program>& programs = facts.programs;
    // Line ranges are of no use for a diagnostic in another file, so the programs' COPYs are
    // searched; when several programs copy the same member, the earliest one gets it.
    if (d.where.file != facts.file) {
        for (size_t i = 0; i < programs.size(); ++i)
            for (int c : programs[i].copies)
                if (facts.copies[static_cast<size_t>(c)].member_file == d.where.file) return i;
        return 0;
    }
    size_t owner = 0;
    // Below any real depth, so that a program at depth 0 can win.
    int depth = -1;
    for (size_t i = 0; i < programs.size(); ++i) {
        const cobol::program& p = programs[i];
        if (p.first.file != facts.file || p.first.line > d.where.line) continue;
        // A program that ends in another file has no last line to compare here, so it counts as
        // reaching on from its first line.
        if (p.last.file == facts.file && p.last.line < d.where.line) continue;
        if (p.depth > depth) {
            owner = i;
            depth = p.depth;
        }
    }
    return owner;
}

// The module tree by vantrel's drawing rules over the entries; a program
// whose tree the core's tables cannot hold is drawn without one, and says
// why among its diagnostics.
void draw_tree(program_data& r, procedure_drawer& drawer) {
    procedure_tree_input in;
    in.root = r.program_name;
    // Entry 0 is the root that fill_record puts in first; it is passed as in.root, so the edges
    // start at 1.
    for (size_t i = 1; i < r.entries.size(); ++i)
        in.entries.push_back({r.entries[i].caller, r.entries[i].callee, r.entries[i].kind});
    for (const procedure_fact& h : r.faithful.procedures)
        if (!h.desc.empty()) in.described.push_back({h.name, h.desc});
    procedure_tree t = drawer.draw(in);
    if (!t.drawn) {
        // The diagnostic stands at the program's first line, and the tree fields and their counts
        // stay as they were.
        r.faithful.diagnostics.push_back({"tree-not-drawn", t.not_drawn, r.faithful.first});
        return;
    }
    r.tree = std::move(t.tree);
    r.unused_trees = std::move(t.unused_trees);
    r.unperformed = std::move(t.unperformed);
    // Counted from r's own vectors, since those in t have been moved from.
    r.counts[1] = static_cast<int>(r.tree.size());
    r.counts[2] = static_cast<int>(r.unused_trees.size() + r.unperformed.size());
}

// The core's fields the pages read, from the faithful facts.
void fill_record(program_data& r, const std::map<std::string, std::string>& titles, procedure_drawer& drawer) {
    const faithful_program& f = r.faithful;
    // One section is enough to make the list below sections only. Without any, the test compares
    // false with false and every paragraph is listed.
    bool any_section = false;
    for (const procedure_fact& h : f.procedures) any_section = any_section || h.is_section;
    for (const procedure_fact& h : f.procedures)
        if (h.is_section == any_section) r.sections.push_back({h.name, h.desc});
    for (const copy_record& c : f.copies) {
        if (c.outcome == "system") continue;  // SQLCA, SQLDA: the precompiler's, never missing
        part_entry part;
        part.member = c.member;
        // A cycle or too deep a nesting stopped the reading of a member that was located, so it
        // still counts as found and shows its file.
        part.found = c.outcome == "read" || c.outcome == "cycle" || c.outcome == "too-deep";
        if (part.found) part.file = c.file;
        else part.error = "not found";
        auto title = titles.find(c.member);
        // Only a COPY at depth 1 takes a title; a nested COPY of the same member goes without.
        if (c.depth == 1 && title != titles.end()) part.title = title->second;
        r.parts.push_back(std::move(part));
    }
    // The root has to come first, because draw_tree skips entry 0.
    r.entries.push_back({"", r.program_name, entry_kind::root});
    for (call_entry& e : procedure_entries(f, r.program_name)) r.entries.push_back(std::move(e));
    r.counts[0] = static_cast<int>(r.parts.size());
    draw_tree(r, drawer);
}

// Drops both kinds of quote wherever they stand, so 'CUST01' and CUST01 give the same title key.
std::string unquoted(const std::string& member) {
    std::string bare;
    for (char c : member)
        if (c != '"' && c != '\'') bare += c;
    return bare;
}

}  // namespace

std::vector<program_data> faithful_records(const cobol::source_facts& facts, const cobol::file_table& files,
                                           const program_data& core, procedure_drawer& drawer) {
    source_files local(facts, files, core.source);
    const converter conv{facts, files, local};
    std::map<std::string, std::string> titles;  // the core's titles by bare member name
    // emplace keeps the first title when a member name comes up twice.
    for (const part_entry& part : core.parts) titles.emplace(unquoted(part.member), part.title);
    std::vector<program_data> records;
    auto fresh = [&] {
        program_data r;
        r.source = core.source;
        r.dialect = core.dialect;
        // Only an unreadable source passes on the core's status and error. A source the core
        // stopped on still counts as read here, since these records rest on the separate reading.
        r.status = core.status == read_status::unreadable ? read_status::unreadable : read_status::read;
        r.error = r.status == read_status::unreadable ? core.error : "";
        return r;
    };
    // One record per program in the same order, so an index into facts.programs is also an index
    // into records; parent and the diagnostics' owner depend on that.
    for (size_t i = 0; i < facts.programs.size(); ++i) {
        const cobol::program& p = facts.programs[i];
        program_data r = fresh();
        r.program_name = p.name;
        conv.take(p, r.faithful);
        r.faithful.source_program = static_cast<int>(i);
        for (const cobol::data_section& d : p.data_sections) r.data_sections.push_back(d.name);
        records.push_back(std::move(r));
    }
    if (records.empty()) {
        program_data r = fresh();
        r.faithful.present = true;
        r.faithful.first = {0, 1};
        r.faithful.last = {0, 1};
        for (const cobol::copy_fact& c : facts.copies) r.faithful.copies.push_back(conv.copy(c));
        records.push_back(std::move(r));
    }
    for (const cobol::diagnostic& d : facts.diagnostics) {
        const size_t owner = facts.programs.empty() ? 0 : owner_of(d, facts);
        records[owner].faithful.diagnostics.push_back({cobol::problem_name(d.kind), d.text, conv.at(d.where)});
    }
    for (program_data& r : records) {
        r.faithful.files = local.names;
        fill_record(r, titles, drawer);
    }
    return records;
}

namespace {

// The procedures a PERFORM or GO TO names.
std::set<std::string> targets_of(const faithful_program& f) {
    std::set<std::string> targets;
    for (const perform_record& s : f.performs) {
        targets.insert(s.first);
        // Only the ends of a THRU range count as reached: PERFORM A THRU C adds A and C, but not a
        // B between them.
        if (!s.last.empty()) targets.insert(s.last);
    }
    for (const go_to_record& s : f.go_tos) targets.insert(s.targets.begin(), s.targets.end());
    return targets;
}

// The first match wins when a paragraph name recurs in several sections; null when no procedure
// has the name.
const procedure_fact* procedure_named(const faithful_program& f, const std::string& name) {
    for (const procedure_fact& h : f.procedures)
        if (h.name == name) return &h;
    return nullptr;
}

}  // namespace

std::vector<call_entry> procedure_entries(const faithful_program& f, const std::string& program_name) {
    bool any_section = false;
    for (const procedure_fact& h : f.procedures) any_section = any_section || h.is_section;
    const std::string first = f.procedures.empty() ? "" : f.procedures.front().name;
    const std::set<std::string> targets = targets_of(f);
    // The callers of a statement standing in procedure from.
    auto callers = [&](const std::string& from) {
        std::vector<std::string> out;
        const procedure_fact* h = from.empty() ? nullptr : procedure_named(f, from);
        if (h == nullptr) {
            out.push_back(program_name);
            return out;
        }
        // The unit is the section, or the paragraph itself in a program without sections. It is
        // empty for a paragraph that precedes the first section, and the program then stands in as
        // caller.
        const std::string unit = !any_section || h->is_section ? h->name : h->section;
        out.push_back(unit.empty() || unit == first ? program_name : unit);
        // If CALC is a later section and its paragraph STEP is performed somewhere, a statement in
        // STEP has the callers CALC and STEP; if nothing names STEP, just CALC. The last test
        // avoids listing one name twice.
        if (any_section && !h->is_section && targets.count(h->name) != 0 && h->name != out.front())
            out.push_back(h->name);
        return out;
    };
    // PERFORMs and CALLs each stand in text order; merged, a CALL goes
    // first when it stands on an earlier line of the same file.
    std::vector<call_entry> out;
    // A lower bound, as a statement with two callers gives two entries.
    out.reserve(f.performs.size() + f.calls.size());
    size_t p = 0, c = 0;
    while (p < f.performs.size() || c < f.calls.size()) {
        const bool take_call = p == f.performs.size() ||
                               (c < f.calls.size() && f.calls[c].at.file == f.performs[p].at.file &&
                                f.calls[c].at.line < f.performs[p].at.line);
        if (take_call) {
            const call_record& s = f.calls[c++];
            // A literal PAYROLL becomes ['PAYROLL'] and a data name WS-PGM becomes [WS-PGM], so
            // the two stay distinct in the tree.
            const std::string callee = "[" + (s.literal ? "'" + s.target + "'" : s.target) + "]";
            for (const std::string& caller : callers(s.from)) out.push_back({caller, callee, entry_kind::call});
        } else {
            const perform_record& s = f.performs[p++];
            for (const std::string& caller : callers(s.from)) out.push_back({caller, s.first, entry_kind::perform});
        }
    }
    return out;
}

}  // namespace vmap
