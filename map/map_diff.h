// The differences of two maps of a code base: programs added, removed or
// changed (their copied members, sections, procedures and CALL
// statements, by name: a line that only moved is no change), CALL edges
// added and removed, members whose where-used changed, members newly
// missing. A program is known by its source relative to its map's root
// (the folder all sources share) and its PROGRAM-ID.
#pragma once

#include <string>
#include <vector>

#include "map/map_reader.h"

namespace vmap {

struct program_change {
    std::string key;  // source relative to the root, a blank, PROGRAM-ID
    std::vector<std::string> added, removed;  // "part NAME", "section NAME", ...
};

struct member_change {
    std::string name;
    std::vector<std::string> added, removed;  // program keys
};

struct map_difference {
    std::vector<std::string> programs_added, programs_removed;
    std::vector<program_change> programs_changed;
    std::vector<std::string> calls_added, calls_removed;  // "KEY -> TARGET (to KEY | resolution)"
    std::vector<member_change> members_changed;
    std::vector<std::string> newly_missing;
    bool empty() const;
};

map_difference diff_maps(const read_map& old_map, const read_map& new_map);

std::string diff_text(const map_difference& d);
std::string diff_json(const map_difference& d);

}  // namespace vmap
