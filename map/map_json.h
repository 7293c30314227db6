// map.json: the code base as UTF-8 JSON, in the versioned form that
// map/schema/map.schema.json describes. A name that does not convert from
// CP932 exactly also keeps its raw bytes as "<field>_hex". Every object's
// members stand in the order of their names.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "map/code_base.h"
#include "map/cp932.h"

namespace vmap {

constexpr int map_schema_version = 4;

// map.json as vantrel-map writes it, to a stream or as one text.
void write_map_json(std::ostream& out, const code_base& cb, const cp932_converter& c);
std::string map_json_text(const code_base& cb, const cp932_converter& c);
// write_map_json in three pieces, appended to a text, so that threads can
// each make a share of the programs: the head (all but the programs), the
// programs of [begin, end), and the tail.
void write_map_json_head(std::string& out, const code_base& cb, const cp932_converter& c);
void write_map_json_programs(std::string& out, const code_base& cb, const cp932_converter& c, size_t begin,
                             size_t end);
void write_map_json_tail(std::string& out, const code_base& cb, const cp932_converter& c);

// A program's object of map.json in two parts that need only its record:
// the members between "callers" and "page", and those after "page", each
// part's members as written inside the object (no "{" or "}"; either may
// be empty). write_program_entry puts the code base's two members in
// between: the same bytes as the program's object written in one piece.
struct program_json_parts {
    std::string before_page;
    std::string after_page;
};
program_json_parts make_program_json_parts(const program_data& p, const cp932_converter& c);
void write_program_entry(std::string& out, const program_json_parts& parts, const std::string& page,
                         const std::vector<int>& callers);
// The program's object written in one piece, with page and callers.
void write_program_object(std::string& out, const program_data& p, const std::string& page,
                          const std::vector<int>& callers, const cp932_converter& c);

const char* kind_name(entry_kind k);
const char* status_name(read_status s);
const char* resolution_name(resolution r);
const char* call_kind_name(call_kind k);

}  // namespace vmap
