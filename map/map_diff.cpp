/*
 * Compares two read_map values and renders the result as plain text or as JSON. diff_maps gives
 * the programs of both maps keys that hold between maps, where program numbers would not. It then
 * builds sorted lists of strings from those keys (contents of a program, call edges, users of a
 * member) and takes their differences. Both lists of a comparison must be sorted the same way,
 * because they are merged in one pass. diff_text and diff_json read only the finished
 * map_difference.
 */
#include "map/map_diff.h"

#include <algorithm>
#include <map>

#include "map/console.h"
#include "map/json_text.h"
#include "map/map_names.h"

namespace vmap {

namespace {

using text_list = std::vector<std::string>;

// Each program's key; a second program of the same source and PROGRAM-ID
// gets "#2", and so on, so keys are unique.
text_list program_keys(const read_map& m) {
    // The root comes from this map's own sources, so the same tree mapped from two different
    // folders can still give equal keys.
    text_list sources;
    for (const read_program& p : m.programs) sources.push_back(p.source);
    const std::string root = mapped_root(sources);
    text_list keys;
    std::map<std::string, int> seen;
    for (const read_program& p : m.programs) {
        std::string key = relative_to(root, p.source) + " " + p.program_name;
        // The count runs on the key without its suffix: three equal programs give KEY, KEY#2 and
        // KEY#3. Numbers follow the order of m.programs, and keys[i] must stay the key of
        // programs[i], since the functions below index keys by program number.
        const int n = ++seen[key];
        if (n > 1) key += "#" + std::to_string(n);
        keys.push_back(key);
    }
    return keys;
}

// What a program holds, by name, sorted: a moved line changes nothing.
text_list contents(const read_program& p) {
    // The leading word keeps a section and a procedure of the same name apart. Repeated entries
    // stay in the list, so a second identical CALL counts as a change.
    text_list out;
    for (const std::string& s : p.parts) out.push_back("part " + s);
    for (const std::string& s : p.sections) out.push_back("section " + s);
    for (const std::string& s : p.procedures) out.push_back("procedure " + s);
    for (const read_statement_call& c : p.calls)
        out.push_back("call " + c.target + " (" + c.kind + (c.from.empty() ? "" : ", in " + c.from) + ")");
    std::sort(out.begin(), out.end());
    return out;
}

// a - b and b - a of two sorted lists, as multisets.
void differences(const text_list& a, const text_list& b, text_list& only_a, text_list& only_b) {
    // set_difference needs sorted input and counts duplicates: with X twice in a and once in b,
    // only_a gets one X and only_b none. Results are appended to what the output lists already
    // hold.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
}

// One line of text for each edge, with keys in place of program numbers. An edge that now resolves
// to another program therefore shows up as one call removed and one added.
text_list call_edges(const read_map& m, const text_list& keys) {
    text_list out;
    for (const read_call_edge& c : m.calls) {
        std::string to;
        if (c.to >= 0) to = "to " + keys[static_cast<size_t>(c.to)];
        else if (!c.candidates.empty()) {
            // An edge without a target but with candidates lists them all: resolved_by "ambiguous"
            // with programs K1 and K2 gives "ambiguous: K1 K2".
            to = c.resolved_by + ":";
            for (int p : c.candidates) to += " " + keys[static_cast<size_t>(p)];
        } else to = c.resolved_by;
        if (!c.kind.empty()) to = c.kind + ", " + to;
        out.push_back(keys[static_cast<size_t>(c.from)] + " -> " + c.target + " (" + to + ")");
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Member name to the sorted keys of the programs that copy it.
std::map<std::string, text_list> where_used(const read_map& m, const text_list& keys) {
    std::map<std::string, text_list> out;
    // Found and missing members go into one table by name, so a member that merely turns from
    // found to missing, with the same users, is no where-used change; newly_missing reports that
    // case.
    for (const auto* list : {&m.copy_members, &m.missing_members})
        for (const read_member& mem : *list) {
            text_list& users = out[mem.name];
            for (int p : mem.programs) users.push_back(keys[static_cast<size_t>(p)]);
        }
    for (auto& [name, users] : out) {
        std::sort(users.begin(), users.end());
        // unique drops only neighbours that are equal, hence the sort before it. A program counts
        // once however often it is listed for the name.
        users.erase(std::unique(users.begin(), users.end()), users.end());
    }
    return out;
}

std::string shown(const std::string& s) { return console_text(valid_utf8(s)); }

// An empty list is written as an empty array, so the key is there either way.
void put_list(json_writer& w, const char* key, const text_list& list) {
    w.Key(key);
    w.StartArray();
    for (const std::string& s : list) put_json(w, s);
    w.EndArray();
}

}  // namespace

// Must cover each list of map_difference: diff_json takes its "same" member from here, and a list
// left out would let a real difference pass as none.
bool map_difference::empty() const {
    return programs_added.empty() && programs_removed.empty() && programs_changed.empty() && calls_added.empty() &&
           calls_removed.empty() && members_changed.empty() && newly_missing.empty();
}

map_difference diff_maps(const read_map& old_map, const read_map& new_map) {
    map_difference d;
    const text_list old_keys = program_keys(old_map), new_keys = program_keys(new_map);
    std::map<std::string, size_t> old_at, new_at;
    for (size_t i = 0; i < old_keys.size(); ++i) old_at[old_keys[i]] = i;
    for (size_t i = 0; i < new_keys.size(); ++i) new_at[new_keys[i]] = i;
    // Walking a std::map goes in key order, so the lists of added, removed and changed programs
    // come out sorted without a sort of their own.
    for (const auto& [key, i] : old_at)
        if (!new_at.count(key)) d.programs_removed.push_back(key);
    for (const auto& [key, i] : new_at) {
        const auto before = old_at.find(key);
        if (before == old_at.end()) {
            d.programs_added.push_back(key);
            continue;
        }
        program_change c{key, {}, {}};
        // The new map goes first: what only it holds is added, what only the old one holds is
        // removed. The calls and members below keep this order.
        differences(contents(new_map.programs[i]), contents(old_map.programs[before->second]), c.added, c.removed);
        if (!c.added.empty() || !c.removed.empty()) d.programs_changed.push_back(std::move(c));
    }
    // The edges of all programs are compared, so those of an added or removed program appear here
    // as well.
    differences(call_edges(new_map, new_keys), call_edges(old_map, old_keys), d.calls_added, d.calls_removed);
    const auto old_used = where_used(old_map, old_keys), new_used = where_used(new_map, new_keys);
    const text_list none;
    // Serves as a sorted set of the member names of both maps; the zeros are not used.
    std::map<std::string, int> names;
    for (const auto& [name, users] : old_used) names[name] = 0;
    for (const auto& [name, users] : new_used) names[name] = 0;
    for (const auto& [name, zero] : names) {
        const auto o = old_used.find(name), n = new_used.find(name);
        member_change c{name, {}, {}};
        // A member that one map lacks is compared with the empty list, so all its users there
        // count as added or removed. A member without users in either map is not reported.
        differences(n == new_used.end() ? none : n->second, o == old_used.end() ? none : o->second, c.added, c.removed);
        if (!c.added.empty() || !c.removed.empty()) d.members_changed.push_back(std::move(c));
    }
    for (const read_member& mem : new_map.missing_members) {
        // Only the old map's missing list is asked, so a member counts as newly missing whether
        // the old map found it or did not mention it.
        const bool was = std::any_of(old_map.missing_members.begin(), old_map.missing_members.end(),
                                     [&](const read_member& o) { return o.name == mem.name; });
        if (!was) d.newly_missing.push_back(mem.name);
    }
    std::sort(d.newly_missing.begin(), d.newly_missing.end());
    return d;
}

// Gives an empty string when there is no difference. In the indented lines "+" marks what the new
// map gained and "-" what it lost.
std::string diff_text(const map_difference& d) {
    std::string out;
    for (const std::string& k : d.programs_added) out += "program added: " + shown(k) + "\n";
    for (const std::string& k : d.programs_removed) out += "program removed: " + shown(k) + "\n";
    for (const program_change& c : d.programs_changed) {
        out += "program changed: " + shown(c.key) + "\n";
        for (const std::string& s : c.added) out += "  + " + shown(s) + "\n";
        for (const std::string& s : c.removed) out += "  - " + shown(s) + "\n";
    }
    for (const std::string& s : d.calls_added) out += "call added: " + shown(s) + "\n";
    for (const std::string& s : d.calls_removed) out += "call removed: " + shown(s) + "\n";
    for (const member_change& c : d.members_changed) {
        out += "member where-used changed: " + shown(c.name) + "\n";
        for (const std::string& s : c.added) out += "  + " + shown(s) + "\n";
        for (const std::string& s : c.removed) out += "  - " + shown(s) + "\n";
    }
    for (const std::string& s : d.newly_missing) out += "member newly missing: " + shown(s) + "\n";
    return out;
}

// Writes members in the order of their names, as map.json does; a new one has to go in at its
// sorted place. The writer's block closes before the line break is appended to the same string.
std::string diff_json(const map_difference& d) {
    std::string out;
    {
        json_text t(out);
        json_writer& w = t.writer();
        w.StartObject();
        put_list(w, "calls_added", d.calls_added);
        put_list(w, "calls_removed", d.calls_removed);
        w.Key("members_changed");
        w.StartArray();
        for (const member_change& c : d.members_changed) {
            w.StartObject();
            put_list(w, "added", c.added);
            put_member(w, "name", c.name);
            put_list(w, "removed", c.removed);
            w.EndObject();
        }
        w.EndArray();
        put_list(w, "newly_missing", d.newly_missing);
        put_list(w, "programs_added", d.programs_added);
        w.Key("programs_changed");
        w.StartArray();
        for (const program_change& c : d.programs_changed) {
            w.StartObject();
            put_list(w, "added", c.added);
            put_member(w, "program", c.key);
            put_list(w, "removed", c.removed);
            w.EndObject();
        }
        w.EndArray();
        put_list(w, "programs_removed", d.programs_removed);
        put_member(w, "same", d.empty());
        w.EndObject();
    }
    out += "\n";
    return out;
}

}  // namespace vmap
