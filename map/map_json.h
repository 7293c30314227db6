// map.json: the code base as UTF-8 JSON, in the versioned form that
// map/schema/map.schema.json describes. A name that does not convert from
// CP932 exactly also keeps its raw bytes as "<field>_hex".
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

constexpr int map_schema_version = 1;

nlohmann::json program_json(const program_data& p, const cp932_converter& c);
// The whole map as one value (for tests), and the same written to a stream
// program by program, as vantrel-map writes map.json.
nlohmann::json map_json(const code_base& cb, const cp932_converter& c);
void write_map_json(std::ostream& out, const code_base& cb, const cp932_converter& c);
// write_map_json in three pieces, appended to a text, so that threads can
// each make a share of the programs: the head (all but the programs), the
// programs of [begin, end), and the tail.
void write_map_json_head(std::string& out, const code_base& cb, const cp932_converter& c);
void write_map_json_programs(std::string& out, const code_base& cb, const cp932_converter& c, size_t begin,
                             size_t end);
void write_map_json_tail(std::string& out);

// The JSON text with "<", ">" and "&" written as \u escapes, so that it can
// stand inside an HTML script element (no "</script>" can close it).
std::string json_for_html(const nlohmann::json& value);

const char* kind_name(entry_kind k);
const char* status_name(read_status s);
const char* resolution_name(resolution r);

}  // namespace vmap
