// Coverage-guided fuzz target of the map's outputs: the input becomes one
// to three program records (every name raw bytes from the input), or, when
// its first byte has the high bit set, the rest of it is a source that the
// core reads into a record (read twice: the same record both times); a code
// base is made of them, and map.json and every page are written as texts.
// Checked: map.json parses as UTF-8 JSON with every object's members in
// order of their names, each program's object made in parts is the one
// written whole, and the same text made fit for a page holds no "<" and
// parses to the same value; the JSON embedded in a page holds no "<"; every "<" of a page opens an element the site writes
// itself (a name can never make one), and each page has exactly its own
// script elements.
//
// Input layout: a stream of fields; a field is a length byte and that many
// bytes; a number is one byte. Per program: source, PROGRAM-ID, then counts
// of parts, data sections, sections, entries, tree lines, unused lines and
// unperformed sections (each count byte % 8), each item's fields in turn.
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
#include "map/from_core.h"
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
    return p;
}

const std::set<std::string> site_tags = {
    "!DOCTYPE", "html", "head", "meta", "title", "link", "body", "nav", "a", "main", "h1", "h2", "h3", "ul", "li",
    "b", "p", "input", "span", "table", "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd", "details", "summary",
    "button", "div", "script", "noscript"};

// The elements of the pictures drawn without Graphviz.
const std::set<std::string> picture_tags = {"svg", "g", "polygon", "path", "text", "a"};

void check_page(const std::string& page, int scripts, const std::set<std::string>& tags = site_tags) {
    int seen = 0;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        size_t start = at + 1;
        if (start < page.size() && page[start] == '/') ++start;
        size_t end = start;
        while (end < page.size() && (std::isalnum(static_cast<unsigned char>(page[end])) || page[end] == '!')) ++end;
        const std::string tag = page.substr(start, end - start);
        if (tags.count(tag) == 0) finding("an element the site does not write", page.substr(at, 80));
        if (tag == "script" && page[at + 1] != '/') ++seen;
    }
    if (seen != scripts) finding("a page with a script element of its own", page.substr(0, 200));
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

    // The module tree and the neighbourhood pictures of every program, from
    // its raw lines (any depth), with hostile labels and links.
    for (size_t i = 0; i < cb.programs.size(); ++i) {
        std::vector<vmap::picture_box> boxes;
        std::vector<int> depths;
        for (const vmap::tree_line& l : cb.programs[i].tree) {
            boxes.push_back({vmap::readable(converter, l.name), vmap::readable(converter, l.desc), vmap::box_style::plain});
            depths.push_back(l.depth - static_cast<int>(l.tree));
        }
        check_page(vmap::tree_svg(boxes, depths), 0, picture_tags);
        vmap::picture_box self{vmap::readable(converter, cb.programs[i].program_name), "", vmap::box_style::self};
        const size_t half = boxes.size() / 2;
        check_page(vmap::neighbourhood_svg(std::vector<vmap::picture_box>(boxes.begin(), boxes.begin() + half), self,
                                           std::vector<vmap::picture_box>(boxes.begin() + half, boxes.end()), i % 2 == 0),
                   0, picture_tags);
    }
    return 0;
}
