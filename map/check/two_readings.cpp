/*
 * Reads one source in two ways, through the cobol routines and through the core reader, and
 * describes the first point where the results differ. read_both makes the first reading, lets
 * must_agree decide whether a comparison applies, and only then projects the tables and runs the
 * core. table_difference goes first; tree_difference follows when the tables agree, drawing a tree
 * from the projected tables to set against the recorded one. In the messages the projected side
 * stands before the slash and the core's after it.
 */
#include "map/check/two_readings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "cobol/words.h"
#include "map/procedure_tree.h"

namespace vmap_check {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just as an empty file does; no error is
// raised.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

cobol::member_text found(const fs::path& path) {
    cobol::member_text text;
    text.found = true;
    text.path = path.string();
    text.bytes = file_bytes(path);
    return text;
}

// The switch has no default, so a compiler can warn when a kind is added without a case; perform
// leaves it for the return below.
vmap::entry_kind kind_of(cobol::projected_kind kind) {
    switch (kind) {
    case cobol::projected_kind::root: return vmap::entry_kind::root;
    case cobol::projected_kind::call: return vmap::entry_kind::call;
    case cobol::projected_kind::perform: break;
    }
    return vmap::entry_kind::perform;
}

// A repeated line A100 of tree 0 at depth 2, without a description, reads "0/2 A100 (repeated)".
std::string line_text(const vmap::tree_line& l) {
    return std::to_string(l.tree) + "/" + std::to_string(l.depth) + " " + l.name + (l.repeated ? " (repeated)" : "") +
           (l.has_desc ? " \"" + l.desc + "\"" : "");
}

// Compares the common length first, so differing counts are reported only when the shorter list
// matches the start of the longer: three lines against five give "tree: 3 lines / 5".
std::string lines_difference(const char* what, const std::vector<vmap::tree_line>& a,
                             const std::vector<vmap::tree_line>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i]))
            return std::string(what) + " line " + std::to_string(i) + ": " + line_text(a[i]) + " / " + line_text(b[i]);
    if (a.size() != b.size())
        return std::string(what) + ": " + std::to_string(a.size()) + " lines / " + std::to_string(b.size());
    return {};
}

}  // namespace

// Each extension is tried exactly and then without regard to case before the next one has its
// turn. With abc and ABC.CPY in the folder, a request for ABC therefore gets abc.
cobol::member_text folder_lookup::find(const cobol::member_request& request) {
    for (const char* extension : {"", ".CPY", ".CBL"}) {
        const fs::path exact = folder_ / (request.name + extension);
        if (fs::is_regular_file(exact)) return found(exact);
        // Of the names that match without regard to case, the first in
        // byte order.
        const std::string wanted = cobol::fold_word(request.name + extension);
        std::string first;
        // The iterator promises no order, so the whole folder is scanned and the smallest name
        // kept. A folder that cannot be opened makes it throw.
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && cobol::fold_word(name) == wanted && (first.empty() || name < first))
                first = name;
        }
        if (!first.empty()) return found(folder_ / first);
    }
    return {};
}

// The dialect is compared exactly; any text other than "ibm" or "hit" leaves both column settings
// false.
cobol::format_settings format_of(const std::string& dialect) {
    cobol::format_settings format;
    format.ibm_columns = dialect == "ibm";
    format.hit_columns = dialect == "hit";
    return format;
}

std::string table_difference(const cobol::projected_tables& p, const vmap::program_data& r) {
    // Settled first, so that a failed reading is reported with its own error and not as a
    // difference in some table.
    if (r.status != vmap::read_status::read) return "the core did not read it: " + r.error;
    if (p.program_name != r.program_name) return "program name " + p.program_name + " / " + r.program_name;
    if (p.data_sections != r.data_sections) return "data sections";
    // Equal sizes are established before the loop, as it indexes both lists with one i; entries
    // and sections below follow the same order.
    if (p.parts.size() != r.parts.size())
        return "parts: " + std::to_string(p.parts.size()) + " / " + std::to_string(r.parts.size());
    for (size_t i = 0; i < p.parts.size(); ++i) {
        const auto& a = p.parts[i];
        const auto& b = r.parts[i];
        if (a.member != b.member || a.title != b.title || a.found != b.found)
            return "part " + std::to_string(i) + ": " + a.member + " " + a.title + " / " + b.member + " " + b.title;
    }
    if (p.entries.size() != r.entries.size())
        return "entries: " + std::to_string(p.entries.size()) + " / " + std::to_string(r.entries.size());
    for (size_t i = 0; i < p.entries.size(); ++i) {
        const auto& a = p.entries[i];
        const auto& b = r.entries[i];
        // The kinds are compared but not printed: when only they differ, both sides of the message
        // read alike.
        if (a.caller != b.caller || a.callee != b.callee || kind_of(a.kind) != b.kind)
            return "entry " + std::to_string(i) + ": " + a.caller + " -> " + a.callee + " / " + b.caller + " -> " +
                   b.callee;
    }
    if (p.sections.size() != r.sections.size())
        return "sections: " + std::to_string(p.sections.size()) + " / " + std::to_string(r.sections.size());
    for (size_t i = 0; i < p.sections.size(); ++i)
        if (p.sections[i].name != r.sections[i].name || p.sections[i].desc != r.sections[i].desc)
            return "section " + p.sections[i].name + " \"" + p.sections[i].desc + "\" / " + r.sections[i].name +
                   " \"" + r.sections[i].desc + "\"";
    return {};
}

std::string tree_difference(const cobol::projected_tables& p, const vmap::program_data& r) {
    vmap::procedure_tree_input in;
    in.root = p.program_name;
    // Entry 0 is not passed on; the root reaches the drawing by name, through in.root.
    for (size_t i = 1; i < p.entries.size(); ++i)
        in.entries.push_back({p.entries[i].caller, p.entries[i].callee, kind_of(p.entries[i].kind)});
    for (const auto& s : p.sections) in.described.push_back({s.name, s.desc});
    const vmap::procedure_tree drawn = vmap::draw_procedure_tree(in);
    if (!drawn.drawn) return "not drawn: " + drawn.not_drawn;
    std::string d = lines_difference("tree", drawn.tree, r.tree);
    // Each later comparison runs only while d is empty, so the first difference found is the one
    // returned.
    if (d.empty()) d = lines_difference("unused tree", drawn.unused_trees, r.unused_trees);
    if (d.empty() && !(drawn.unperformed == r.unperformed)) return "unperformed sections";
    return d;
}

both_readings read_both(const fs::path& source, const fs::path& folder, const std::string& dialect,
                        vmap::core_reader& core) {
    both_readings out;
    const std::string bytes = file_bytes(source);
    folder_lookup lookup(folder);
    cobol::reading_run run(lookup, format_of(dialect), cobol::reading_limits{});
    const cobol::source_facts facts = cobol::read_source(run, source.string(), bytes);
    out.reason = cobol::must_agree(bytes, run.format, facts, run);
    // Returns with difference still empty, so an empty difference means agreement only when reason
    // is none.
    if (out.reason != cobol::disagreement::none) return out;
    const cobol::projected_tables projected = cobol::project(bytes, run.format, facts, run);
    // The core is given the path, not the bytes read above, so the file must stay unchanged
    // between the two readings.
    const vmap::program_data record = core.read(source.string());
    out.difference = table_difference(projected, record);
    if (out.difference.empty()) out.difference = tree_difference(projected, record);
    return out;
}

}  // namespace vmap_check
