// The sources named on the command line: a folder is walked recursively
// for the files whose names match one of the patterns (fnmatch, case as
// given); any other name is taken as a source as it stands. Links to
// folders inside a folder are not followed; links to files are taken.
#pragma once

#include <string>
#include <vector>

#include "map/file_id.h"
#include "map/run_hooks.h"

namespace vmap {

struct walk_result {
    std::vector<std::string> sources;   // folder contents sorted by path
    std::vector<std::string> problems;  // "name: reason" for folders or entries that could not be read
};

// Folders and files in skipped (the map's own outputs) are passed over.
// An entry that cannot be read, or is gone by the time it is looked at, is
// named in problems and the walk goes on.
walk_result collect_sources(const std::vector<std::string>& names, const std::vector<std::string>& patterns,
                            const std::vector<file_id>& skipped = {}, const run_hooks& hooks = {});

bool matches_any(const std::string& file_name, const std::vector<std::string>& patterns);

}  // namespace vmap
