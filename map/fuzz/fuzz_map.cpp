// Coverage-guided fuzz target of the map's outputs: the input becomes one
// to three program records (every name raw bytes from the input), or, when
// its first byte has the high bit set, the rest of it is a source that the
// core reads into a record (read twice: the same record both times); a code
// base is made of them, and map.json and every page are written as texts.
// Checked: map.json parses as UTF-8 JSON with every object's members in
// order of their names, each program's object made in parts is the one
// written whole, and the same text made fit for a page holds no "<" and
// parses to the same value; SQL tables' and files' names reach map.json as
// the text of their bytes (hex beside it when inexact). Every "<" of a page
// opens an element the site writes itself (a name can never make one),
// each page opens and closes exactly its own script elements, every "&"
// outside them begins a character reference, and a table's or file's page
// holds its name escaped.
//
// Input layout: a stream of fields; a field is a length byte and that many
// bytes; a number is one byte. Per program: source, PROGRAM-ID, then counts
// of parts, data sections, sections, entries, tree lines, unused lines and
// unperformed sections (each count byte % 8), each item's fields in turn;
// with bit 6 of its state byte, the faithful reading's SQL tables, files,
// file statements, CICS commands and calls after them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <set>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/from_core.h"
#include "map/html.h"
#include "map/json_text.h"
#include "map/map_json.h"
#include "map/site.h"
#include "map/tree_svg.h"

namespace {

struct input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    int number() { return at < size ? data[at++] : 0; }
    std::string field() {
        size_t length = static_cast<size_t>(number());
        if (length > size - at) length = size - at;
        std::string s(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return s;
    }
};

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_map: %s: %.300s\n", what, detail.c_str());
    std::abort();
}

vmap::tree_line line(input& in) {
    vmap::tree_line l;
    const int flags = in.number();
    l.tree = flags & 3;
    l.depth = (flags >> 2) & 7;
    l.kind = static_cast<vmap::entry_kind>((flags >> 5) % 3);
    l.has_desc = (flags & 0x80) != 0;
    l.repeated = (in.number() & 1) != 0;
    l.has_children = l.depth < 7 && (flags & 0x10) != 0;
    l.name = in.field();
    if (l.has_desc) l.desc = in.field();
    return l;
}

// A name the faithful reading keeps: raw bytes from the input, never
// empty (the reading names no empty table, file or program).
std::string kept_name(input& in) {
    std::string name = in.field();
    return name.empty() ? "N" : name;
}

// The faithful reading's facts that name things beyond the program: SQL
// tables, files and what uses them, CICS commands, calls of each kind.
void faithful_facts(input& in, vmap::program_data& p) {
    vmap::faithful_program& f = p.faithful;
    f.present = true;
    f.files = {p.source};
    for (int n = in.number() % 4; n > 0; --n) {
        vmap::sql_table_record t;
        t.kind = static_cast<cobol::sql_kind>(in.number() % 6);
        t.schema = in.field();
        t.table = kept_name(in);
        if (t.kind == cobol::sql_kind::cursor || t.kind == cobol::sql_kind::fetch) t.cursor = kept_name(in);
        t.at.line = 1 + in.number();
        f.sql_tables.push_back(t);
    }
    for (int n = in.number() % 4; n > 0; --n) {
        vmap::file_record d;
        d.name = kept_name(in);
        d.assign = kept_name(in);
        d.assign_literal = (in.number() & 1) != 0;
        for (int r = in.number() % 3; r > 0; --r) d.records.push_back(kept_name(in));
        d.at.line = 1 + in.number();
        f.selected_files.push_back(d);
    }
    for (int n = f.selected_files.empty() ? 0 : in.number() % 4; n > 0; --n) {
        vmap::file_io_record u;
        const int kind = in.number();
        u.verb = static_cast<cobol::file_verb>(kind % 5);
        u.mode = static_cast<cobol::open_mode>((kind / 5) % 4);
        const vmap::file_record& d = f.selected_files[static_cast<size_t>(in.number()) % f.selected_files.size()];
        u.file = d.name;
        if (u.verb == cobol::file_verb::write || u.verb == cobol::file_verb::rewrite) u.record = kept_name(in);
        f.file_uses.push_back(u);
    }
    for (int n = in.number() % 3; n > 0; --n) {
        vmap::cics_record c;
        c.kind = static_cast<cobol::cics_kind>(in.number() % 4);
        c.name = kept_name(in);
        c.literal = (in.number() & 1) != 0;
        c.mapset = in.field();
        f.cics.push_back(c);
    }
    for (int n = in.number() % 3; n > 0; --n) {
        vmap::call_record c;
        const int kind = in.number();
        c.via = static_cast<cobol::call_via>(kind % 3);
        c.literal = (kind & 4) != 0;
        c.target = kept_name(in);
        if (!c.literal)
            for (int k = in.number() % 3; k > 0; --k) c.candidates.push_back({kept_name(in), {}});
        f.calls.push_back(c);
    }
}

vmap::program_data program(input& in) {
    vmap::program_data p;
    p.source = in.field();
    p.program_name = in.field();
    p.dialect = "default";
    const int state = in.number();
    p.status = static_cast<vmap::read_status>(state % 3);
    if (p.status != vmap::read_status::read) p.error = in.field();
    if (state & 8) p.table_overflow = "perform";
    if (state & 16) p.parts_not_kept = 1 + in.number() % 100;
    if (state & 32) p.data_sections_not_kept = 1 + in.number() % 100;
    for (int n = in.number() % 8; n > 0; --n) {
        vmap::part_entry part;
        part.member = in.field();
        part.found = (in.number() & 1) != 0;
        if (part.found) part.file = in.field();
        else part.error = "No such file or directory";
        part.title = in.field();
        p.parts.push_back(part);
    }
    for (int n = in.number() % 8; n > 0; --n) p.data_sections.push_back(in.field());
    for (int n = in.number() % 8; n > 0; --n) p.sections.push_back({in.field(), in.field()});
    for (int n = in.number() % 8; n > 0; --n) {
        const int kind = in.number() % 3;
        p.entries.push_back({in.field(), in.field(), static_cast<vmap::entry_kind>(kind)});
    }
    for (int n = in.number() % 8; n > 0; --n) p.tree.push_back(line(in));
    for (int n = in.number() % 8; n > 0; --n) p.unused_trees.push_back(line(in));
    for (int n = in.number() % 8; n > 0; --n) p.unperformed.push_back({in.field(), in.field()});
    for (int& c : p.counts) c = in.number();
    if (state & 64) faithful_facts(in, p);
    return p;
}

const std::set<std::string> site_tags = {
    "!DOCTYPE", "html", "head", "meta", "title", "link", "body", "nav", "a", "main", "h1", "h2", "h3", "ul", "li",
    "b", "p", "input", "span", "table", "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd", "details", "summary",
    "button", "div", "script", "noscript"};

// The elements of the pictures drawn without Graphviz.
const std::set<std::string> picture_tags = {"svg", "g", "polygon", "path", "text", "a", "title"};

// "&" at page[at] begins a character reference.
bool is_reference(const std::string& page, size_t at) {
    size_t end = at + 1;
    const bool numeric = end < page.size() && page[end] == '#';
    if (numeric) ++end;
    const size_t first = end;
    while (end < page.size() && end - first < 8 && std::isalnum(static_cast<unsigned char>(page[end]))) ++end;
    return end > first && end < page.size() && page[end] == ';';
}

void check_page(const std::string& page, int scripts, const std::set<std::string>& tags = site_tags) {
    int seen = 0;
    int closed = 0;
    size_t text_from = 0;  // where the text outside script elements goes on
    auto check_references = [&](size_t until) {
        for (size_t a = page.find('&', text_from); a < until; a = page.find('&', a + 1))
            if (!is_reference(page, a)) finding("a bare \"&\" in a page's text", page.substr(a, 80));
    };
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        size_t start = at + 1;
        if (start < page.size() && page[start] == '/') ++start;
        size_t end = start;
        while (end < page.size() && (std::isalnum(static_cast<unsigned char>(page[end])) || page[end] == '!')) ++end;
        const std::string tag = page.substr(start, end - start);
        if (tags.count(tag) == 0) finding("an element the site does not write", page.substr(at, 80));
        if (tag != "script") continue;
        // A name can neither open nor close a script element.
        if (page[at + 1] != '/') {
            ++seen;
            check_references(at);
        } else {
            ++closed;
            text_from = at;
        }
    }
    check_references(page.size());
    if (seen != scripts || closed != scripts) finding("a page with a script element of its own", page.substr(0, 200));
}

// A text member of map.json: its bytes' UTF-8 as the converter makes it,
// and their hex beside it exactly when some byte does not convert.
void check_text(const rapidjson::Value& object, const char* key, const std::string& bytes,
                const vmap::cp932_converter& c) {
    const vmap::utf8_text t = c.convert(bytes);
    const std::string hex_key = std::string(key) + "_hex";
    if (!object.IsObject() || !object.HasMember(key) || !object[key].IsString() ||
        std::string(object[key].GetString(), object[key].GetStringLength()) != t.text)
        finding("a name in map.json is not its bytes' text", key + (": " + bytes));
    const auto hex = object.FindMember(hex_key.c_str());
    if ((hex != object.MemberEnd()) == t.exact ||
        (!t.exact && (!hex->value.IsString() || hex->value.GetString() != vmap::hex_bytes(bytes))))
        finding("a name in map.json without its bytes in hex, or with them when exact", key + (": " + bytes));
}

// The names of SQL tables and files in map.json: each program's, and the
// code base's by identity.
void check_faithful_texts(const rapidjson::Document& back, const vmap::code_base& cb, const vmap::cp932_converter& c) {
    const rapidjson::Value& programs = back["programs"];
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        const vmap::program_data& p = cb.programs[i];
        if (!p.faithful.present || p.status != vmap::read_status::read) continue;
        const rapidjson::Value& o = programs[static_cast<rapidjson::SizeType>(i)];
        if (!o.HasMember("sql_tables") || !o.HasMember("selected_files")) finding("a program without its tables or files", p.source);
        const rapidjson::Value& tables = o["sql_tables"];
        for (size_t k = 0; k < p.faithful.sql_tables.size(); ++k) {
            const rapidjson::Value& t = tables[static_cast<rapidjson::SizeType>(k)];
            check_text(t, "table", p.faithful.sql_tables[k].table, c);
            check_text(t, "schema", p.faithful.sql_tables[k].schema, c);
            if (!p.faithful.sql_tables[k].cursor.empty()) check_text(t, "cursor", p.faithful.sql_tables[k].cursor, c);
        }
        const rapidjson::Value& files = o["selected_files"];
        for (size_t k = 0; k < p.faithful.selected_files.size(); ++k) {
            check_text(files[static_cast<rapidjson::SizeType>(k)], "assign", p.faithful.selected_files[k].assign, c);
            check_text(files[static_cast<rapidjson::SizeType>(k)], "name", p.faithful.selected_files[k].name, c);
        }
    }
    if (back["sql_tables"].Size() != cb.sql_tables.size() || back["files"].Size() != cb.files.size())
        finding("map.json's tables or files are not the code base's", "");
    for (size_t k = 0; k < cb.sql_tables.size(); ++k) {
        check_text(back["sql_tables"][static_cast<rapidjson::SizeType>(k)], "table", cb.sql_tables[k].table, c);
        check_text(back["sql_tables"][static_cast<rapidjson::SizeType>(k)], "schema", cb.sql_tables[k].schema, c);
    }
    for (size_t k = 0; k < cb.files.size(); ++k)
        check_text(back["files"][static_cast<rapidjson::SizeType>(k)], "assign", cb.files[k].assign, c);
}

// The table's and the file's pages: each holds its name, in the readable
// form (hex after a byte that does not convert), escaped.
void check_name_pages(const vmap::site_input& site, const vmap::cp932_converter& c) {
    const vmap::code_base& cb = site.cb;
    for (size_t k = 0; k < cb.sql_tables.size(); ++k) {
        const vmap::sql_table_use& t = cb.sql_tables[k];
        const std::string name = vmap::readable(c, t.schema.empty() ? t.table : t.schema + "." + t.table);
        const std::string page = vmap::sql_table_page(site, k);
        check_page(page, 1);
        if (page.find("<h1>SQL table " + vmap::escape_html(name) + "</h1>") == std::string::npos)
            finding("a table's page without its name", page.substr(0, 300));
    }
    for (size_t k = 0; k < cb.files.size(); ++k) {
        const std::string page = vmap::file_page(site, k);
        check_page(page, 1);
        if (page.find("<h1>File " + vmap::escape_html(vmap::readable(c, cb.files[k].assign)) + "</h1>") == std::string::npos)
            finding("a file's page without its ASSIGN name", page.substr(0, 300));
    }
    check_page(vmap::tables_files_page(site), 1);
}

bool keys_sorted(const rapidjson::Value& v) {
    if (v.IsArray()) {
        for (const rapidjson::Value& item : v.GetArray())
            if (!keys_sorted(item)) return false;
    } else if (v.IsObject()) {
        const rapidjson::Value* last = nullptr;
        for (const auto& m : v.GetObject()) {
            if (last != nullptr && !(std::string(last->GetString(), last->GetStringLength()) <
                                     std::string(m.name.GetString(), m.name.GetStringLength())))
                return false;
            if (!keys_sorted(m.value)) return false;
            last = &m.name;
        }
    }
    return true;
}

}  // namespace

// The rest of the input as a source in a folder of this process's own,
// read by the core (the folder is also its copy library).
vmap::program_data source_record(input& in) {
    // Removed with the source when the fuzzer ends.
    struct scratch_folder {
        std::string path;
        scratch_folder() {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/fuzz-map-XXXXXX";
            if (mkdtemp(&path[0]) == nullptr) finding("no folder for the source", path);
        }
        ~scratch_folder() {
            std::remove((path + "/S.CBL").c_str());
            std::remove(path.c_str());
        }
    };
    static const scratch_folder dir;
    static vmap::core_reader reader({{dir.path}, "default"});
    const std::string path = dir.path + "/S.CBL";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) finding("the source cannot be written", path);
    std::fwrite(in.data + in.at, 1, in.size - in.at, f);
    std::fclose(f);
    in.at = in.size;
    vmap::program_data first = reader.read(path);
    const vmap::program_data again = reader.read(path);
    if (!(first == again)) finding("a source read twice differs", path);
    return first;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input in{data, size};
    std::vector<vmap::program_data> programs;
    const int first = in.number();
    if (first & 0x80) {
        programs.push_back(source_record(in));
    } else {
        const int count = 1 + first % 3;
        for (int i = 0; i < count; ++i) programs.push_back(program(in));
    }

    const vmap::code_base cb = vmap::build_code_base(std::move(programs));
    static vmap::cp932_converter converter;
    std::ostringstream streamed;
    vmap::write_map_json(streamed, cb, converter);
    const std::string text = streamed.str();
    if (text != vmap::map_json_text(cb, converter)) finding("map.json differs from its text", text);
    rapidjson::Document back;
    back.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (back.HasParseError()) finding("map.json does not parse as UTF-8 JSON", text);
    if (!keys_sorted(back)) finding("map.json has an object with its members out of order", text);
    check_faithful_texts(back, cb, converter);
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        std::string whole, pieced;
        vmap::write_program_object(whole, cb.programs[i], cb.pages[i], cb.callers[i], converter);
        vmap::write_program_entry(pieced, vmap::make_program_json_parts(cb.programs[i], converter), cb.pages[i],
                                  cb.callers[i]);
        if (pieced != whole) finding("a program's object in parts differs", pieced);
    }
    const std::string embedded = vmap::json_for_html(text);
    if (embedded.find('<') != std::string::npos) finding("a \"<\" in JSON for a page", embedded);
    rapidjson::Document embedded_back;
    embedded_back.Parse(embedded.data(), embedded.size());
    if (embedded_back.HasParseError() || !(embedded_back == back)) finding("JSON for a page is not map.json", embedded);

    const vmap::code_base_view view = vmap::make_code_base_view(cb, converter);
    const vmap::site_input site{cb, view, nullptr};
    check_page(vmap::index_page(site), 2);
    check_page(vmap::members_page(site), 1);
    check_page(vmap::missing_page(site), 1);
    check_page(vmap::call_graph_page(site), 1);
    check_page(vmap::search_page(site), static_cast<int>(vmap::search_block_count(cb)) + 1);
    for (size_t i = 0; i < cb.programs.size(); ++i) check_page(vmap::program_page(site, i), 1);
    for (size_t m = 0; m < cb.members.size(); ++m) check_page(vmap::member_page(site, m), 1);
    check_name_pages(site, converter);

    // The module tree and the neighbourhood pictures of every program, from
    // its raw lines (any depth), with hostile labels and links.
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        std::vector<vmap::picture_box> boxes;
        std::vector<int> depths;
        for (const vmap::tree_line& l : cb.programs[i].tree) {
            const std::string desc = vmap::readable(converter, l.desc);
            boxes.push_back({vmap::readable(converter, l.name), desc, vmap::box_style::plain, desc});  // tip: escaped too
            depths.push_back(l.depth - static_cast<int>(l.tree));
        }
        check_page(vmap::tree_svg(boxes, depths), 0, picture_tags);
        vmap::picture_box self{vmap::readable(converter, cb.programs[i].program_name), "", vmap::box_style::self,
                               vmap::readable(converter, cb.programs[i].source)};
        const size_t half = boxes.size() / 2;
        check_page(vmap::neighbourhood_svg(std::vector<vmap::picture_box>(boxes.begin(), boxes.begin() + half), self,
                                           std::vector<vmap::picture_box>(boxes.begin() + half, boxes.end()), i % 2 == 0),
                   0, picture_tags);
    }
    return 0;
}
