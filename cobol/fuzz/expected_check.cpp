/*
 * Compares the facts read from a COBOL source with the facts expected of it, and returns a message
 * on a difference or "" when they agree. expected_problem takes the programs in order through
 * program_problem, which leaves CANCEL, CICS, SQL and file facts to beyond_problem; COPYs and
 * diagnostics come after. At each level one string, problem, carries the state: once it is filled,
 * the remaining comparisons of facts are skipped. Counts are compared before items, which is what
 * lets one index serve both lists.
 */
#include "cobol/fuzz/expected_check.h"

#include <cstddef>

namespace cobol_fuzz {

namespace {

std::string differ(const std::string& what, const std::string& read, const std::string& wanted) {
    // "read" is what the reading found and "written" what was expected: a name A where B was
    // expected gives name: read "A", written "B".
    return what + ": read \"" + read + "\", written \"" + wanted + "\"";
}

// The two element types are separate because an expected list may hold a simpler type, as with
// data sections, which are compared with plain strings.
template <typename a, typename b>
std::string count_problem(const std::string& what, const std::vector<a>& read, const std::vector<b>& wanted) {
    if (read.size() == wanted.size()) return {};
    return what + ": " + std::to_string(read.size()) + " read, " + std::to_string(wanted.size()) + " written";
}

// The first of read and wanted whose item differs (by same, which names
// the difference), after their counts.
template <typename a, typename b, typename compare>
std::string items_problem(const std::string& what, const std::vector<a>& read, const std::vector<b>& wanted,
                          compare same) {
    std::string problem = count_problem(what, read, wanted);
    // Unequal sizes have already filled problem, so the loop does not start and read[i] stays in
    // range. Items are matched by position: the same facts in another order are a difference.
    for (size_t i = 0; problem.empty() && i < wanted.size(); ++i) problem = same(read[i], wanted[i]);
    return problem;
}

// Turns a yes or no into the form items_problem expects from same, where "" means equal and lets
// its loop go on.
std::string flag(bool differs, const std::string& what) { return differs ? what : std::string(); }

// The facts beyond the procedure's own: CANCEL, CICS, SQL tables, files.
std::string beyond_problem(const cobol::program& p, const expected_program& e, const std::string& of) {
    // Each lambda compares the names first and the kinds and flags last, so that a message about a
    // flag can cite a name both sides agree on.
    std::string problem = items_problem(of + "CANCELs", p.cancels, e.cancels, [&](const cobol::cancel_fact& c, const cobol::cancel_fact& w) {
        if (c.target != w.target) return differ(of + "CANCEL", c.target, w.target);
        if (c.from != w.from) return differ(of + "CANCEL from", c.from, w.from);
        return flag(c.literal != w.literal, of + "CANCEL " + w.target + ": literal or not");
    });
    // Each list is looked at only while problem is empty, so the assignment cannot overwrite an
    // earlier difference.
    if (problem.empty())
        problem = items_problem(of + "CICS commands", p.cics, e.cics, [&](const cobol::cics_fact& c, const cobol::cics_fact& w) {
            if (c.name != w.name) return differ(of + "CICS name", c.name, w.name);
            if (c.mapset != w.mapset) return differ(of + "CICS MAPSET", c.mapset, w.mapset);
            if (c.from != w.from) return differ(of + "CICS from", c.from, w.from);
            // One message covers the three, since the name and the mapset are already known to
            // agree.
            return flag(c.kind != w.kind || c.literal != w.literal || c.mapset_literal != w.mapset_literal,
                        of + "CICS " + w.name + ": its kind, or literal or not");
        });
    if (problem.empty())
        problem = items_problem(of + "SQL tables", p.sql_tables, e.sql_tables, [&](const cobol::sql_table_fact& t, const cobol::sql_table_fact& w) {
            if (t.table != w.table) return differ(of + "SQL table", t.table, w.table);
            if (t.schema != w.schema) return differ(of + "SQL schema", t.schema, w.schema);
            if (t.cursor != w.cursor) return differ(of + "SQL cursor", t.cursor, w.cursor);
            if (t.from != w.from) return differ(of + "SQL from", t.from, w.from);
            return flag(t.kind != w.kind, of + "SQL table " + w.table + ": its statement's kind");
        });
    if (problem.empty())
        problem = items_problem(of + "files", p.files, e.files, [&](const cobol::file_fact& f, const cobol::file_fact& w) {
            if (f.name != w.name) return differ(of + "file", f.name, w.name);
            if (f.assign != w.assign) return differ(of + "ASSIGN", f.assign, w.assign);
            // The records are compared as whole vectors, so their order counts: A, B differs from
            // B, A.
            if (f.records != w.records) return of + "file " + w.name + ": its records";
            return flag(f.assign_literal != w.assign_literal || (f.fd.line != 0) != (w.fd.line != 0),
                        of + "file " + w.name + ": ASSIGN literal or not, FD or not");
        });
    if (problem.empty())
        problem = items_problem(of + "file statements", p.file_ios, e.file_ios, [&](const cobol::file_io_fact& u, const cobol::file_io_fact& w) {
            if (u.file != w.file) return differ(of + "file statement's file", u.file, w.file);
            if (u.record != w.record) return differ(of + "file statement's record", u.record, w.record);
            if (u.from != w.from) return differ(of + "file statement from", u.from, w.from);
            // The mode has a meaning for OPEN only; for other verbs it keeps its default and is
            // left out of the comparison.
            return flag(u.verb != w.verb || (u.verb == cobol::file_verb::open && u.mode != w.mode),
                        of + "file statement on " + w.file + ": its verb or mode");
        });
    return problem;
}

std::string program_problem(const cobol::program& p, const expected_program& e) {
    // This prefix goes before each message, so a difference deep in a nested program still tells
    // which program it is in.
    const std::string of = "program " + e.name + ": ";
    if (p.name != e.name) return differ(of + "name", p.name, e.name);
    // recursive is compared with no expected value: a program read as recursive is a difference in
    // itself.
    if (p.name_literal != e.name_literal || p.common != e.common || p.initial != e.initial || p.recursive)
        return of + "its PROGRAM-ID's flags";
    // parent is an index into the list of programs, so it can be compared directly only because
    // both lists hold the programs in the same order.
    if (p.parent != e.parent || p.depth != e.depth) return of + "its container";
    if (p.ended != e.ended) return of + "ended by END PROGRAM or not";
    if (p.program_id.line == 0 || p.procedure_division.line == 0) return of + "PROGRAM-ID or PROCEDURE DIVISION not seen";
    std::string problem = count_problem(of + "data sections", p.data_sections, e.data_sections);
    // Here, as in the loops below, the test of problem stops at the first item that differs, so
    // its message is the one returned.
    for (size_t i = 0; problem.empty() && i < e.data_sections.size(); ++i)
        if (p.data_sections[i].name != e.data_sections[i]) problem = differ(of + "data section", p.data_sections[i].name, e.data_sections[i]);
    if (problem.empty()) problem = count_problem(of + "procedures", p.procedures, e.procedures);
    for (size_t i = 0; problem.empty() && i < e.procedures.size(); ++i) {
        // Name, kind, section and declarative are compared; the description and the locations are
        // not.
        const cobol::procedure& h = p.procedures[i];
        const expected_procedure& w = e.procedures[i];
        if (h.name != w.name) problem = differ(of + "procedure", h.name, w.name);
        else if (h.kind != w.kind) problem = of + "procedure " + w.name + ": section or paragraph";
        else if (h.section != w.section) problem = differ(of + "section of " + w.name, h.section, w.section);
        else if (h.declarative != w.declarative) problem = of + "procedure " + w.name + ": in DECLARATIVES or not";
    }
    if (problem.empty()) problem = count_problem(of + "PERFORMs", p.performs, e.performs);
    for (size_t i = 0; problem.empty() && i < e.performs.size(); ++i) {
        const cobol::perform_fact& f = p.performs[i];
        const cobol::perform_fact& w = e.performs[i];
        // last is "" without THRU, so a range read as a single target shows up as read "", written
        // "B".
        if (f.first != w.first) problem = differ(of + "PERFORM", f.first, w.first);
        else if (f.last != w.last) problem = differ(of + "PERFORM THRU", f.last, w.last);
        else if (f.form != w.form) problem = of + "PERFORM " + w.first + ": its form";
        else if (f.from != w.from) problem = differ(of + "PERFORM " + w.first + " from", f.from, w.from);
    }
    if (problem.empty()) problem = count_problem(of + "GO TOs", p.go_tos, e.go_tos);
    for (size_t i = 0; problem.empty() && i < e.go_tos.size(); ++i) {
        const cobol::go_to_fact& g = p.go_tos[i];
        const cobol::go_to_fact& w = e.go_tos[i];
        // Targets are compared in order, which matters with DEPENDING, where the position selects
        // the target. Two altered GO TOs, both without targets, agree.
        if (g.targets != w.targets) problem = of + "GO TO targets";
        else if (g.depending != w.depending) problem = of + "GO TO DEPENDING";
        else if (g.from != w.from) problem = differ(of + "GO TO from", g.from, w.from);
    }
    if (problem.empty()) problem = count_problem(of + "CALLs", p.calls, e.calls);
    for (size_t i = 0; problem.empty() && i < e.calls.size(); ++i) {
        const cobol::call_fact& c = p.calls[i];
        const cobol::call_fact& w = e.calls[i];
        // The candidates come last, once the call's own fields agree. They too are matched in
        // order, so the order in which the notes were made is part of what is checked.
        if (c.target != w.target) problem = differ(of + "CALL", c.target, w.target);
        else if (c.literal != w.literal) problem = of + "CALL " + w.target + ": literal or not";
        else if (c.from != w.from) problem = differ(of + "CALL from", c.from, w.from);
        else if (c.via != w.via) problem = of + "CALL " + w.target + ": CALL, LINK or XCTL";
        else problem = items_problem(of + "candidates of " + w.target, c.candidates, w.candidates,
                                     [&](const cobol::call_candidate& k, const cobol::call_candidate& v) {
                                         // The message is built for each pair before flag decides,
                                         // and is dropped when the names are equal.
                                         return flag(k.name != v.name, differ(of + "candidate", k.name, v.name));
                                     });
    }
    // Called only while problem is empty, so its result, "" included, can be assigned directly.
    if (problem.empty()) problem = beyond_problem(p, e, of);
    if (problem.empty()) problem = count_problem(of + "ENTRYs", p.entries, e.entries);
    for (size_t i = 0; problem.empty() && i < e.entries.size(); ++i)
        if (p.entries[i].name != e.entries[i]) problem = differ(of + "ENTRY", p.entries[i].name, e.entries[i]);
    return problem;
}

}  // namespace

std::string expected_problem(const cobol::source_facts& facts, const expected_facts& expected) {
    std::string problem = count_problem("programs", facts.programs, expected.programs);
    // A program's index is its place in the source's list, contained programs included, so one
    // missing program is reported by the count above and not as a run of wrong names.
    for (size_t i = 0; problem.empty() && i < expected.programs.size(); ++i)
        problem = program_problem(facts.programs[i], expected.programs[i]);
    if (problem.empty()) problem = count_problem("COPYs", facts.copies, expected.copies);
    for (size_t i = 0; problem.empty() && i < expected.copies.size(); ++i) {
        // The list belongs to the whole source: a COPY found inside a member is here too, with a
        // depth above 1, so a wrong nesting shows in the depth even when the member names agree.
        const cobol::copy_fact& c = facts.copies[i];
        const expected_copy& w = expected.copies[i];
        if (c.member != w.member) problem = differ("COPY", c.member, w.member);
        else if (c.depth != w.depth) problem = "COPY " + w.member + ": its depth";
        else if (c.outcome != w.outcome) problem = "COPY " + w.member + ": its outcome";
        else if (c.sql_include != w.sql_include || c.system_member != w.system_member)
            problem = "COPY " + w.member + ": COPY or INCLUDE, a system member or not";
    }
    // Missing members are the one kind of diagnostic an expected source may give, so they are
    // counted and not refused.
    int missing = 0;
    for (const cobol::diagnostic& d : facts.diagnostics) {
        // Any other kind returns at once, even when problem already holds a difference, so the
        // diagnostic is what gets reported.
        if (d.kind != cobol::problem::missing_member) return std::string("a diagnostic: ") + cobol::problem_name(d.kind) + " " + d.text;
        ++missing;
    }
    // An earlier difference goes before the count. With two members expected to be missing and
    // three found, the message is missing members: 3.
    if (problem.empty() && missing != expected.missing_members) problem = "missing members: " + std::to_string(missing);
    return problem;
}

}  // namespace cobol_fuzz
