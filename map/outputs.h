// Everything vantrel-map writes once the code base is read: the site's
// pages and map.json, as a list of tasks that a pool of threads takes in
// turn. The files are the same bytes whatever the number of threads.
#pragma once

#include <string>

#include "map/code_base.h"
#include "map/cp932.h"
#include "map/graph_svg.h"

namespace vmap {

struct output_places {
    std::string site_dir;   // created when missing
    std::string json_file;  // its folder created when missing
};

// Writes the site (pictures only when drawer is given) and map.json with up
// to jobs threads. Throws std::runtime_error with the reason when a file
// cannot be written.
void write_outputs(const code_base& cb, const output_places& places, const cp932_converter& c,
                   graph_drawer* drawer, int jobs);

}  // namespace vmap
