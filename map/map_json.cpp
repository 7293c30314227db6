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

// Members are put straight into the object's map: nlohmann's
// initializer-list form builds a two-element array for every pair first,
// and operator[] looks the key up again; both showed in the profile.
json new_object() { return json(json::value_t::object); }

json::object_t& members(json& object) { return object.get_ref<json::object_t&>(); }

template <typename T>
void put(json& object, const char* key, T&& value) {
    members(object).emplace(key, std::forward<T>(value));
}

// Sets object[key] to the text of the bytes, and object[key + "_hex"] to
// the bytes when they do not convert exactly.
void put_text(json& object, const char* key, const std::string& bytes, const cp932_converter& c) {
    utf8_text t = c.convert(bytes);
    put(object, key, std::move(t.text));
    if (!t.exact) put(object, (std::string(key) + "_hex").c_str(), hex_bytes(bytes));
}

json tree_json(const std::vector<tree_line>& lines, const cp932_converter& c) {
    json out = json::array();
    for (const tree_line& l : lines) {
        json line = new_object();
        put(line, "tree", l.tree);
        put(line, "depth", l.depth);
        put(line, "kind", kind_name(l.kind));
        put(line, "repeated", l.repeated);
        put(line, "has_children", l.has_children);
        put_text(line, "name", l.name, c);
        if (l.has_desc) put_text(line, "desc", l.desc, c);
        out.push_back(std::move(line));
    }
    return out;
}

json sections_json(const std::vector<section_entry>& sections, const cp932_converter& c) {
    json out = json::array();
    for (const section_entry& s : sections) {
        json section = new_object();
        put_text(section, "name", s.name, c);
        put_text(section, "desc", s.desc, c);
        out.push_back(std::move(section));
    }
    return out;
}

}  // namespace

json program_json(const program_data& p, const cp932_converter& c) {
    json out = new_object();
    put_text(out, "source", p.source, c);
    put(out, "status", status_name(p.status));
    if (!p.error.empty()) put_text(out, "error", p.error, c);
    if (p.status == read_status::unreadable) return out;
    put_text(out, "program_name", p.program_name, c);
    put(out, "dialect", p.dialect);
    json parts = json::array();
    for (const part_entry& part : p.parts) {
        json entry = new_object();
        put(entry, "found", part.found);
        put_text(entry, "member", part.member, c);
        if (part.found) put_text(entry, "file", part.file, c);
        if (!part.error.empty()) put(entry, "error", part.error);
        put_text(entry, "title", part.title, c);
        parts.push_back(std::move(entry));
    }
    put(out, "parts", std::move(parts));
    json data = json::array();
    for (const std::string& name : p.data_sections) {
        json entry = new_object();
        put_text(entry, "name", name, c);
        data.push_back(std::move(entry));
    }
    put(out, "data_sections", std::move(data));
    put(out, "sections", sections_json(p.sections, c));
    json entries = json::array();
    for (const call_entry& e : p.entries) {
        json entry = new_object();
        put(entry, "kind", kind_name(e.kind));
        put_text(entry, "caller", e.caller, c);
        put_text(entry, "callee", e.callee, c);
        entries.push_back(std::move(entry));
    }
    put(out, "entries", std::move(entries));
    put(out, "module_tree", tree_json(p.tree, c));
    json unused = new_object();
    put(unused, "trees", tree_json(p.unused_trees, c));
    put(unused, "sections", sections_json(p.unperformed, c));
    put(out, "unused", std::move(unused));
    json counts = new_object();
    put(counts, "parts", p.counts[0]);
    put(counts, "module_tree", p.counts[1]);
    put(counts, "unused", p.counts[2]);
    put(out, "counts", std::move(counts));
    if (!p.table_overflow.empty()) put(out, "table_overflow", p.table_overflow);
    return out;
}

namespace {

json program_entry_json(const code_base& cb, size_t i, const cp932_converter& c) {
    json p = program_json(cb.programs[i], c);
    put(p, "page", cb.pages[i]);
    put(p, "callers", cb.callers[i]);
    return p;
}

json members_json(const std::vector<member_use>& list, bool found, const cp932_converter& c) {
    json arr = json::array();
    for (const member_use& m : list) {
        json entry = new_object();
        put_text(entry, "name", m.name, c);
        if (found) {
            put_text(entry, "file", m.file, c);
            put_text(entry, "title", m.title, c);
            put(entry, "page", m.page);
        } else {
            put(entry, "error", m.error);
        }
        put(entry, "programs", m.programs);
        arr.push_back(std::move(entry));
    }
    return arr;
}

json calls_json(const code_base& cb, const cp932_converter& c) {
    json calls = json::array();
    for (const call_link& l : cb.calls) {
        json entry = new_object();
        put(entry, "from", l.from);
        put(entry, "resolved_by", resolution_name(l.how));
        put_text(entry, "target", l.target, c);
        put(entry, "to", l.to >= 0 ? json(l.to) : json(nullptr));
        calls.push_back(std::move(entry));
    }
    return calls;
}

}  // namespace

json map_json(const code_base& cb, const cp932_converter& c) {
    json out = {{"format", "vantrel-map"}, {"version", map_schema_version}};
    json programs = json::array();
    for (size_t i = 0; i < cb.programs.size(); ++i) programs.push_back(program_entry_json(cb, i, c));
    out["programs"] = std::move(programs);
    out["copy_members"] = members_json(cb.members, true, c);
    out["missing_members"] = members_json(cb.missing, false, c);
    out["calls"] = calls_json(cb, c);
    return out;
}

namespace {

std::string dump(const json& value) {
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
