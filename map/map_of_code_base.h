// The code base as the commands on a map.json read it back, made in
// memory, so that the pages show what `vantrel-map impact` would print for
// the map.json of the same run: the same texts (in UTF-8, as map.json
// writes them), orders and indices.
#pragma once

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/map_reader.h"

namespace vmap {

// The fields impact reads: programs' sources, names and callers, the
// members with their users, the CALL edges, the files and the tables.
read_map map_of_code_base(const code_base& cb, const cp932_converter& c);

}  // namespace vmap
