// The core's tables filled from another reader's relations, drawn by the
// core's drawing rules, and the lines given back with their own names.
#include "map/procedure_tree.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "report/drawing.h"
#include "scan/tables.h"

static_assert(vmap::tree_entries_max + 1 == static_cast<size_t>(perform_capacity), "the root takes a slot");
static_assert(vmap::tree_described_max == static_cast<size_t>(section_capacity), "the SECTION table's size");

namespace {

// Names the core's tables cannot hold as they are (longer than 31 bytes,
// empty, holding a NUL, or read by the drawing as a debug line) stand in
// as "\x01" and a number, which no COBOL word can be.
class stand_ins {
public:
    std::string name_for(const std::string& name) {
        if (fits(name)) return name;
        auto [at, added] = by_name_.emplace(name, std::string());
        if (added) {
            at->second = "\x01" + std::to_string(names_.size());
            names_.push_back(name);
        }
        return at->second;
    }
    bool stands_in(const char* drawn) const { return drawn[0] == '\x01'; }
    const std::string& name_of(const char* drawn) const { return names_[std::stoul(drawn + 1)]; }

    static bool fits(const std::string& name) {
        return !name.empty() && name.size() < static_cast<size_t>(name_size) && name[0] != '?' && name[0] != '\x01' &&
               name.find('\0') == std::string::npos;
    }

private:
    std::map<std::string, std::string> by_name_;
    std::vector<std::string> names_;
};

entry_kind core_kind(vmap::entry_kind kind) { return kind == vmap::entry_kind::call ? entry_call : entry_perform; }

vmap::entry_kind map_kind(entry_kind kind) {
    switch (kind) {
    case entry_root:
        return vmap::entry_kind::root;
    case entry_call:
        return vmap::entry_kind::call;
    case entry_perform:
        break;
    }
    return vmap::entry_kind::perform;
}

// The description as the drawing shows it: one that begins with its
// procedure's own name loses the name and the blanks after it. The core's
// table holds 63 bytes of it; a longer one is tidied here by the same rule.
std::string shown_description(const report_drawing& d, int k, const vmap::section_entry& given) {
    if (given.desc.size() < static_cast<size_t>(desc_size) && stand_ins::fits(given.name))
        return tidied_description(d, k);
    size_t start = 0;
    if (given.desc.compare(0, given.name.size(), given.name) == 0) {
        start = given.name.size();
        while (start < given.desc.size() && given.desc[start] == ' ') ++start;
    }
    return given.desc.substr(start);
}

}  // namespace

namespace vmap {

struct procedure_drawing {
    reference_tables tables;
    report_drawing drawing;
};

}  // namespace vmap

namespace vmap {

std::vector<tree_line> drawn_lines(const report_drawing& d, int from, int to, bool in_unused,
                                   const std::function<std::string(const char*)>& name_of,
                                   const std::function<std::string(int)>& desc_of) {
    const reference_tables& t = *d.tables;
    std::vector<tree_line> out;
    int tree = -1;
    for (int i = from; i < to; ++i) {
        const drawn_line& l = d.lines[i];
        if (l.kind == drawn_blank) continue;
        if (l.depth == 0) ++tree;
        if (!out.empty() && out.back().tree == tree && out.back().depth < l.depth) out.back().has_children = true;
        tree_line line;
        line.tree = tree < 0 ? 0 : tree;
        line.depth = l.depth;
        line.name = name_of(l.name);
        line.has_desc = l.description >= 0;
        if (line.has_desc) line.desc = desc_of(l.description);
        line.kind = map_kind(t.perform_table[l.entry].kind);
        if (in_unused && line.kind == entry_kind::root) line.kind = entry_kind::perform;
        line.repeated = l.repeated;
        out.push_back(std::move(line));
    }
    return out;
}

// About 300 KB, on the heap; zeroed once, then reset for each drawing.
procedure_drawer::procedure_drawer() : core_(std::make_unique<procedure_drawing>()) {}
procedure_drawer::~procedure_drawer() = default;

procedure_tree draw_procedure_tree(const procedure_tree_input& in) {
    procedure_drawer drawer;
    return drawer.draw(in);
}

procedure_tree procedure_drawer::draw(const procedure_tree_input& in) {
    procedure_tree out;
    if (in.described.size() > tree_described_max) {
        out.not_drawn = "more than " + std::to_string(tree_described_max) + " described procedures";
        return out;
    }
    reference_tables& t = core_->tables;
    stand_ins names;
    reset_tables(t, 0);
    set_root(t, names.name_for(in.root).c_str());
    for (const section_entry& s : in.described)
        add_section(t, names.name_for(s.name).c_str(), s.desc.c_str());  // fits: counted above
    // A repeated pair takes no slot; the core's table, once full, refuses
    // even a repeat, so repeats are left out before it sees them.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const tree_entry& e : in.entries) {
        const std::string caller = names.name_for(e.caller);
        const std::string callee = names.name_for(e.callee);
        if (!pairs.emplace(caller, callee).second) continue;
        if (add_edge(t, caller.c_str(), callee.c_str(), core_kind(e.kind)) != full_table::none) {
            out.not_drawn = "more than " + std::to_string(tree_entries_max) + " PERFORM and CALL relations";
            return out;
        }
    }
    end_tables(t);
    report_drawing& d = core_->drawing;
    draw_tables(d, t);
    const auto name_of = [&](const char* drawn) { return names.stands_in(drawn) ? names.name_of(drawn) : std::string(drawn); };
    const auto desc_of = [&](int k) { return shown_description(d, k, in.described[k]); };
    out.drawn = true;
    out.tree = drawn_lines(d, 0, d.tree_end, false, name_of, desc_of);
    out.unused_trees = drawn_lines(d, d.tree_end, d.line_count, true, name_of, desc_of);
    for (int j = 0; j < d.unperformed_count; ++j) {
        const int k = d.unperformed[j];
        out.unperformed.push_back({in.described[k].name, shown_description(d, k, in.described[k])});
    }
    return out;
}

}  // namespace vmap
