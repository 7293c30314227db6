// Reading the sources in worker processes: each worker is a forked process
// that reads its share of the sources one after the other (one core_reader)
// and hands each record back through a pipe, so that a source that brings
// a reader down costs only its own record.
// A worker that dies takes only the source it was reading with it: the
// rest of its share goes to a new worker.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "map/from_core.h"
#include "map/program_data.h"

namespace vmap {

// Called in the map's process after each record arrives (done so far).
using progress_fn = std::function<void(const program_data& record, size_t done)>;

// Records in the order of sources. jobs >= 1.
std::vector<program_data> read_sources(const std::vector<std::string>& sources, const core_options& options,
                                       int jobs, const progress_fn& progress);

}  // namespace vmap
