// The sources named on the command line: a folder is walked recursively
// for the files whose names match one of the patterns (fnmatch, case as
// given); any other name is taken as a source as it stands.
#pragma once

#include <string>
#include <vector>

namespace vmap {

struct walk_result {
    std::vector<std::string> sources;   // folder contents sorted by path
    std::vector<std::string> problems;  // folders or entries that could not be read
};

walk_result collect_sources(const std::vector<std::string>& names, const std::vector<std::string>& patterns);

bool matches_any(const std::string& file_name, const std::vector<std::string>& patterns);

}  // namespace vmap
