/*
 * Turns the JSON text of a map into plain structs, with one small reader per kind of object, built
 * on a few typed getters that answer an absent or wrongly typed member with an empty value or -1
 * instead of an error. read_map_json loads the bytes and hands them to parse_map_json, which
 * checks syntax, format and version, fills the lists, and last has indices_valid go over the
 * program indices. Failures come back as text in the result's error, with the map left empty.
 */
#include "map/map_reader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vmap {

namespace {

using value = rapidjson::Value;

std::string text_of(const value& o, const char* key) {
    // RapidJSON asserts when FindMember is called on something other than an object, so an array
    // element such as 5 or null has to be turned away first; it then reads as "".
    if (!o.IsObject()) return {};
    const auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// An index or count: -1 when absent, null or not a small integer.
int int_of(const value& o, const char* key) {
    if (!o.IsObject()) return -1;
    const auto it = o.FindMember(key);
    // RapidJSON does not count 4.0 or 3000000000 as an int, so they give -1 too; a written -2
    // comes back as -2.
    if (it == o.MemberEnd() || !it->value.IsInt()) return -1;
    return it->value.GetInt();
}

// The pointer leads into the parsed document, so it is good only while that document lives
// unchanged.
const value* array_of(const value& o, const char* key) {
    if (!o.IsObject()) return nullptr;
    const auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsArray()) return nullptr;
    return &it->value;
}

template <typename F>
void each(const value& o, const char* key, F f) {
    if (const value* a = array_of(o, key))
        for (const value& v : a->GetArray()) f(v);
}

std::vector<int> indices_of(const value& o, const char* key) {
    std::vector<int> out;
    // An element that is no int stays in its place as -1 instead of being dropped: [0, null, 2]
    // gives 0, -1, 2, and indices_valid then refuses the map.
    each(o, key, [&](const value& v) { out.push_back(v.IsInt() ? v.GetInt() : -1); });
    return out;
}

read_program program_of(const value& v) {
    read_program p;
    p.source = text_of(v, "source");
    p.status = text_of(v, "status");
    p.program_name = text_of(v, "program_name");
    p.callers = indices_of(v, "callers");
    each(v, "copies", [&](const value& c) { p.parts.push_back(text_of(c, "member")); });
    each(v, "sections", [&](const value& s) { p.sections.push_back(text_of(s, "name")); });
    each(v, "procedures", [&](const value& s) { p.procedures.push_back(text_of(s, "name")); });
    each(v, "calls", [&](const value& c) {
        // The braces fill target, kind and from by position; as they are strings alike, a new
        // order in the struct would swap them without a compile error.
        p.calls.push_back({text_of(c, "target"), text_of(c, "kind"), text_of(c, "from")});
    });
    return p;
}

read_member member_of(const value& v) {
    read_member m;
    m.name = text_of(v, "name");
    m.file = text_of(v, "file");
    m.programs = indices_of(v, "programs");
    each(v, "users", [&](const value& u) {
        read_member_user r;
        // Without a program this is -1, which indices_valid refuses; depth and line are not
        // checked there.
        r.program = int_of(u, "program");
        r.depth = int_of(u, "depth");
        r.line = int_of(u, "line");
        r.via = text_of(u, "via");
        m.users.push_back(r);
    });
    return m;
}

read_call_edge call_of(const value& v) {
    read_call_edge c;
    c.from = int_of(v, "from");
    c.target = text_of(v, "target");
    // Null and an absent member both give -1, which indices_valid lets pass for this field alone.
    c.to = int_of(v, "to");
    c.resolved_by = text_of(v, "resolved_by");
    c.candidates = indices_of(v, "candidates");
    c.kind = text_of(v, "kind");
    c.identifier = text_of(v, "identifier");
    return c;
}

// The texts of an array of strings joined by ",".
std::string joined_texts(const value& o, const char* key) {
    std::string out;
    each(o, key, [&](const value& v) {
        // An element that is no string is passed over: ["INPUT", 5, "I-O"] gives "INPUT,I-O".
        if (!v.IsString()) return;
        if (!out.empty()) out += ',';
        out.append(v.GetString(), v.GetStringLength());
    });
    return out;
}

// A file: known by its ASSIGN name; each user with its OPEN modes.
read_resource file_of(const value& v) {
    read_resource r;
    r.name = text_of(v, "assign");
    each(v, "users", [&](const value& u) { r.users.push_back({int_of(u, "program"), joined_texts(u, "modes")}); });
    return r;
}

// An SQL table: known as SCHEMA.TABLE (or TABLE unqualified), and by its
// bare name too; each user with its statements' kinds.
read_resource table_of(const value& v) {
    read_resource r;
    const std::string schema = text_of(v, "schema");
    r.bare_name = text_of(v, "table");
    r.name = schema.empty() ? r.bare_name : schema + "." + r.bare_name;
    each(v, "users", [&](const value& u) { r.users.push_back({int_of(u, "program"), joined_texts(u, "kinds")}); });
    return r;
}

// Gives one result per element in the array's order, even for a malformed element: program indices
// count positions in "programs", so leaving one out would shift those after it.
template <typename T, typename F>
std::vector<T> list_of(const value& o, const char* key, F f) {
    std::vector<T> out;
    each(o, key, [&](const value& v) { out.push_back(f(v)); });
    return out;
}

bool in_range(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// Every program index names a program (a null "to" aside), so that the
// commands can index without checking.
bool indices_valid(const read_map& m) {
    const size_t n = m.programs.size();
    for (const read_program& p : m.programs)
        for (int c : p.callers)
            if (!in_range(c, n)) return false;
    for (const auto* list : {&m.copy_members, &m.missing_members})
        for (const read_member& mem : *list) {
            for (int p : mem.programs)
                if (!in_range(p, n)) return false;
            for (const read_member_user& u : mem.users)
                if (!in_range(u.program, n)) return false;
        }
    for (const read_call_edge& c : m.calls) {
        // A from of -1 is refused, since an edge must start at a program; a to of -1 passes, but
        // -2 does not.
        if (!in_range(c.from, n) || (c.to != -1 && !in_range(c.to, n))) return false;
        for (int p : c.candidates)
            if (!in_range(p, n)) return false;
    }
    for (const auto* list : {&m.files, &m.sql_tables})
        for (const read_resource& r : *list)
            for (const read_resource_user& u : r.users)
                if (!in_range(u.program, n)) return false;
    return true;
}

}  // namespace

map_reading parse_map_json(const std::string& text, const std::string& file) {
    map_reading r;
    rapidjson::Document d;
    // Parsing by pointer and length leaves text as it is, and the document keeps its own copies of
    // the strings. Anything but white space after the first JSON value is a parse error.
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) {
        r.error = file + " is not JSON (at byte " + std::to_string(d.GetErrorOffset()) + ": " +
                  rapidjson::GetParseError_En(d.GetParseError()) + ")";
        return r;
    }
    // Only "programs" must be there, though it may be an empty array; the other lists may be
    // absent and then read as empty.
    if (!d.IsObject() || text_of(d, "format") != "vantrel-map" || !array_of(d, "programs")) {
        r.error = file + " is not a map.json of vantrel-map";
        return r;
    }
    const int version = int_of(d, "version");
    // A missing version is -1 here, so it falls below the oldest one and is reported as "unknown";
    // a 2 is reported as 2.
    if (version < oldest_map_version || version > newest_map_version) {
        r.error = file + ": map.json version " + (version < 0 ? std::string("unknown") : std::to_string(version)) +
                  "; this vantrel-map reads versions " + std::to_string(oldest_map_version) + " to " +
                  std::to_string(newest_map_version);
        return r;
    }
    read_map& m = r.map;
    m.version = version;
    m.programs = list_of<read_program>(d, "programs", program_of);
    m.copy_members = list_of<read_member>(d, "copy_members", member_of);
    m.missing_members = list_of<read_member>(d, "missing_members", member_of);
    m.calls = list_of<read_call_edge>(d, "calls", call_of);
    m.files = list_of<read_resource>(d, "files", file_of);
    m.sql_tables = list_of<read_resource>(d, "sql_tables", table_of);
    // This needs the lists filled first, as it holds their indices against the final number of
    // programs. On failure the map is emptied again, so that a caller cannot index with what was
    // read.
    if (!indices_valid(m)) {
        r.error = file + " is not a whole map.json: a program index out of range";
        r.map = read_map{};
    }
    return r;
}

map_reading read_map_json(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        map_reading r;
        r.error = "cannot read " + file + ": " + std::strerror(errno);
        return r;
    }
    std::ostringstream text;
    // An empty file sets the fail bit of text only, so it goes on as "" and the parser refuses it
    // as an empty document.
    text << in.rdbuf();
    if (in.bad()) {
        map_reading r;
        r.error = "cannot read " + file;
        return r;
    }
    return parse_map_json(text.str(), file);
}

}  // namespace vmap
