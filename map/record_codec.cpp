#include "map/record_codec.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vmap {

using nlohmann::json;

namespace {

json lines_to(const std::vector<tree_line>& lines) {
    json out = json::array();
    for (const tree_line& l : lines)
        out.push_back({l.tree, l.depth, l.name, l.desc, l.has_desc, static_cast<int>(l.kind), l.repeated,
                       l.has_children});
    return out;
}

std::vector<tree_line> lines_from(const json& in) {
    std::vector<tree_line> out;
    for (const json& j : in) {
        tree_line l;
        l.tree = j.at(0).get<int>();
        l.depth = j.at(1).get<int>();
        l.name = j.at(2).get<std::string>();
        l.desc = j.at(3).get<std::string>();
        l.has_desc = j.at(4).get<bool>();
        l.kind = static_cast<entry_kind>(j.at(5).get<int>());
        l.repeated = j.at(6).get<bool>();
        l.has_children = j.at(7).get<bool>();
        out.push_back(std::move(l));
    }
    return out;
}

json sections_to(const std::vector<section_entry>& sections) {
    json out = json::array();
    for (const section_entry& s : sections) out.push_back({s.name, s.desc});
    return out;
}

std::vector<section_entry> sections_from(const json& in) {
    std::vector<section_entry> out;
    for (const json& j : in) out.push_back({j.at(0).get<std::string>(), j.at(1).get<std::string>()});
    return out;
}

}  // namespace

std::string encode_record(const program_data& p) {
    json parts = json::array();
    for (const part_entry& e : p.parts) parts.push_back({e.member, e.file, e.error, e.title, e.found});
    json entries = json::array();
    for (const call_entry& e : p.entries) entries.push_back({e.caller, e.callee, static_cast<int>(e.kind)});
    json j = {p.source, p.program_name, p.dialect, static_cast<int>(p.status), p.error, parts,
              p.data_sections, sections_to(p.sections), entries, lines_to(p.tree),
              lines_to(p.unused_trees), sections_to(p.unperformed),
              json::array({p.counts[0], p.counts[1], p.counts[2]}), p.table_overflow};
    std::vector<std::uint8_t> bytes = json::to_msgpack(j);
    return std::string(bytes.begin(), bytes.end());
}

program_data decode_record(const std::string& bytes) {
    try {
        json j = json::from_msgpack(bytes);
        program_data p;
        p.source = j.at(0).get<std::string>();
        p.program_name = j.at(1).get<std::string>();
        p.dialect = j.at(2).get<std::string>();
        p.status = static_cast<read_status>(j.at(3).get<int>());
        p.error = j.at(4).get<std::string>();
        for (const json& e : j.at(5))
            p.parts.push_back({e.at(0).get<std::string>(), e.at(1).get<std::string>(), e.at(2).get<std::string>(),
                               e.at(3).get<std::string>(), e.at(4).get<bool>()});
        p.data_sections = j.at(6).get<std::vector<std::string>>();
        p.sections = sections_from(j.at(7));
        for (const json& e : j.at(8))
            p.entries.push_back({e.at(0).get<std::string>(), e.at(1).get<std::string>(),
                                 static_cast<entry_kind>(e.at(2).get<int>())});
        p.tree = lines_from(j.at(9));
        p.unused_trees = lines_from(j.at(10));
        p.unperformed = sections_from(j.at(11));
        for (int i = 0; i < 3; ++i) p.counts[i] = j.at(12).at(i).get<int>();
        p.table_overflow = j.at(13).get<std::string>();
        return p;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("a worker's record does not decode: ") + e.what());
    }
}

}  // namespace vmap
