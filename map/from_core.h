// The seam between the map and the core: fills the map's record of one
// source from the core. Only from_core.cpp includes the core's headers.
#pragma once

#include <string>
#include <vector>

#include "map/program_data.h"

namespace vmap {

struct core_options {
    std::vector<std::string> copy_dirs;  // searched in order; empty: the current directory
    std::string dialect = "default";     // "default", "ibm" or "hit"
};

// Sets the core up for a series of sources read in this process, one at a
// time. The core is not reentrant: one series per process at a time.
void begin_core(const core_options& options);

// Scans one source and draws its report: never throws for a source that
// cannot be read or stops the core (status says so).
program_data read_program(const std::string& source);

// Gives back what the series holds.
void end_core();

}  // namespace vmap
