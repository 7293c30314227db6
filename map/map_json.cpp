#include "map/map_json.h"

namespace vmap {

using nlohmann::json;

const char* kind_name(entry_kind k) {
    switch (k) {
    case entry_kind::root: return "root";
    case entry_kind::call: return "call";
    default: return "perform";
    }
}

const char* status_name(read_status s) {
    switch (s) {
    case read_status::unreadable: return "unreadable";
    case read_status::stopped: return "stopped";
    default: return "read";
    }
}

const char* resolution_name(resolution r) {
    switch (r) {
    case resolution::program_id: return "program-id";
    case resolution::base_name: return "base-name";
    default: return "unresolved";
    }
}

namespace {

// map.json's objects are built as ordered objects, their members put in
// the order of their names: the text is the one a sorted object writes,
// and an object is one array of members instead of a tree node per
// member (building and freeing those nodes was most of map.json's time).
// Each object is reserved for the members it can have.
using ojson = nlohmann::ordered_json;

ojson new_object(size_t members) {
    ojson object(ojson::value_t::object);
    object.get_ref<ojson::object_t&>().reserve(members);
    return object;
}

ojson new_array(size_t items) {
    ojson array(ojson::value_t::array);
    array.get_ref<ojson::array_t&>().reserve(items);
    return array;
}

// Appends a member; the callers put the names in their order, which the
// unit tests check against a sorted object's text.
template <typename T>
void put(ojson& object, const char* key, T&& value) {
    object.get_ref<ojson::object_t&>().emplace_back(key, std::forward<T>(value));
}

void push(ojson& array, ojson&& item) { array.get_ref<ojson::array_t&>().push_back(std::move(item)); }

// Puts key with the text of the bytes, and key + "_hex" with the bytes
// when they do not convert exactly (that name sorts right after key's).
void put_text(ojson& object, const char* key, const std::string& bytes, const cp932_converter& c) {
    utf8_text t = c.convert(bytes);
    put(object, key, std::move(t.text));
    if (!t.exact) put(object, (std::string(key) + "_hex").c_str(), hex_bytes(bytes));
}

ojson tree_json(const std::vector<tree_line>& lines, const cp932_converter& c) {
    ojson out = new_array(lines.size());
    for (const tree_line& l : lines) {
        ojson line = new_object(9);
        put(line, "depth", l.depth);
        if (l.has_desc) put_text(line, "desc", l.desc, c);
        put(line, "has_children", l.has_children);
        put(line, "kind", kind_name(l.kind));
        put_text(line, "name", l.name, c);
        put(line, "repeated", l.repeated);
        put(line, "tree", l.tree);
        push(out, std::move(line));
    }
    return out;
}

ojson sections_json(const std::vector<section_entry>& sections, const cp932_converter& c) {
    ojson out = new_array(sections.size());
    for (const section_entry& s : sections) {
        ojson section = new_object(4);
        put_text(section, "desc", s.desc, c);
        put_text(section, "name", s.name, c);
        push(out, std::move(section));
    }
    return out;
}

ojson parts_json(const std::vector<part_entry>& parts, const cp932_converter& c) {
    ojson out = new_array(parts.size());
    for (const part_entry& part : parts) {
        ojson entry = new_object(8);
        if (!part.error.empty()) put(entry, "error", part.error);
        if (part.found) put_text(entry, "file", part.file, c);
        put(entry, "found", part.found);
        put_text(entry, "member", part.member, c);
        put_text(entry, "title", part.title, c);
        push(out, std::move(entry));
    }
    return out;
}

ojson data_sections_json(const std::vector<std::string>& names, const cp932_converter& c) {
    ojson out = new_array(names.size());
    for (const std::string& name : names) {
        ojson entry = new_object(2);
        put_text(entry, "name", name, c);
        push(out, std::move(entry));
    }
    return out;
}

ojson entries_json(const std::vector<call_entry>& entries, const cp932_converter& c) {
    ojson out = new_array(entries.size());
    for (const call_entry& e : entries) {
        ojson entry = new_object(5);
        put_text(entry, "callee", e.callee, c);
        put_text(entry, "caller", e.caller, c);
        put(entry, "kind", kind_name(e.kind));
        push(out, std::move(entry));
    }
    return out;
}

// A program's object; with page and callers (as in map.json) when given.
ojson program_object(const program_data& p, const std::string* page, const std::vector<int>* callers,
                     const cp932_converter& c) {
    ojson out = new_object(20);
    const bool read = p.status != read_status::unreadable;
    if (callers != nullptr) put(out, "callers", *callers);
    if (read) {
        ojson counts = new_object(3);
        put(counts, "module_tree", p.counts[1]);
        put(counts, "parts", p.counts[0]);
        put(counts, "unused", p.counts[2]);
        put(out, "counts", std::move(counts));
        put(out, "data_sections", data_sections_json(p.data_sections, c));
        if (p.data_sections_not_kept > 0) put(out, "data_sections_not_kept", p.data_sections_not_kept);
        put(out, "dialect", p.dialect);
        put(out, "entries", entries_json(p.entries, c));
    }
    if (!p.error.empty()) put_text(out, "error", p.error, c);
    if (read) put(out, "module_tree", tree_json(p.tree, c));
    if (page != nullptr) put(out, "page", *page);
    if (read) {
        put(out, "parts", parts_json(p.parts, c));
        if (p.parts_not_kept > 0) put(out, "parts_not_kept", p.parts_not_kept);
        put_text(out, "program_name", p.program_name, c);
        put(out, "sections", sections_json(p.sections, c));
    }
    put_text(out, "source", p.source, c);
    put(out, "status", status_name(p.status));
    if (read) {
        if (!p.table_overflow.empty()) put(out, "table_overflow", p.table_overflow);
        ojson unused = new_object(2);
        put(unused, "sections", sections_json(p.unperformed, c));
        put(unused, "trees", tree_json(p.unused_trees, c));
        put(out, "unused", std::move(unused));
    }
    return out;
}

ojson program_entry_json(const code_base& cb, size_t i, const cp932_converter& c) {
    return program_object(cb.programs[i], &cb.pages[i], &cb.callers[i], c);
}

ojson members_json(const std::vector<member_use>& list, bool found, const cp932_converter& c) {
    ojson arr = new_array(list.size());
    for (const member_use& m : list) {
        ojson entry = new_object(8);
        if (!found) put(entry, "error", m.error);
        if (found) put_text(entry, "file", m.file, c);
        put_text(entry, "name", m.name, c);
        if (found) put(entry, "page", m.page);
        put(entry, "programs", m.programs);
        if (found) put_text(entry, "title", m.title, c);
        push(arr, std::move(entry));
    }
    return arr;
}

ojson calls_json(const code_base& cb, const cp932_converter& c) {
    ojson calls = new_array(cb.calls.size());
    for (const call_link& l : cb.calls) {
        ojson entry = new_object(5);
        put(entry, "from", l.from);
        put(entry, "resolved_by", resolution_name(l.how));
        put_text(entry, "target", l.target, c);
        put(entry, "to", l.to >= 0 ? ojson(l.to) : ojson(nullptr));
        push(calls, std::move(entry));
    }
    return calls;
}

}  // namespace

json program_json(const program_data& p, const cp932_converter& c) { return json(program_object(p, nullptr, nullptr, c)); }

json map_json(const code_base& cb, const cp932_converter& c) {
    json out = {{"format", "vantrel-map"}, {"version", map_schema_version}};
    json programs = json::array();
    for (size_t i = 0; i < cb.programs.size(); ++i) programs.push_back(json(program_entry_json(cb, i, c)));
    out["programs"] = std::move(programs);
    out["copy_members"] = json(members_json(cb.members, true, c));
    out["missing_members"] = json(members_json(cb.missing, false, c));
    out["calls"] = json(calls_json(cb, c));
    return out;
}

namespace {

std::string dump(const ojson& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void write_map_json_head(std::string& out, const code_base& cb, const cp932_converter& c) {
    // The members of map_json's object in its (sorted) order, the programs
    // one at a time, so that the whole map never stands in memory as JSON.
    out += "{\"calls\":";
    out += dump(calls_json(cb, c));
    out += ",\n\"copy_members\":";
    out += dump(members_json(cb.members, true, c));
    out += ",\n\"format\":\"vantrel-map\",\n\"missing_members\":";
    out += dump(members_json(cb.missing, false, c));
    out += ",\n\"programs\":[";
}

void write_map_json_programs(std::string& out, const code_base& cb, const cp932_converter& c, size_t begin,
                             size_t end) {
    for (size_t i = begin; i < end && i < cb.programs.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += dump(program_entry_json(cb, i, c));
    }
}

void write_map_json_tail(std::string& out) {
    out += "],\n\"version\":";
    out += std::to_string(map_schema_version);
    out += "}\n";
}

void write_map_json(std::ostream& out, const code_base& cb, const cp932_converter& c) {
    std::string text;
    write_map_json_head(text, cb, c);
    out << text;
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        text.clear();
        write_map_json_programs(text, cb, c, i, i + 1);
        out << text;
    }
    text.clear();
    write_map_json_tail(text);
    out << text;
}

std::string json_for_html(const json& value) {
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Runs between the three characters are copied whole.
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch != '<' && ch != '>' && ch != '&') continue;
        out.append(text, from, at - from);
        out += ch == '<' ? "\\u003c" : ch == '>' ? "\\u003e" : "\\u0026";
        from = at + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace vmap
