#include "map/walk.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

namespace vmap {

namespace fs = std::filesystem;

bool matches_any(const std::string& file_name, const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), file_name.c_str(), FNM_PERIOD) == 0) return true;
    return false;
}

walk_result collect_sources(const std::vector<std::string>& names, const std::vector<std::string>& patterns) {
    walk_result out;
    for (const std::string& name : names) {
        std::error_code error;
        if (!fs::is_directory(name, error)) {
            out.sources.push_back(name);
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(name, fs::directory_options::skip_permission_denied, error);
        if (error) {
            out.problems.push_back(name + ": " + error.message());
            continue;
        }
        for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
            if (error) break;  // the walk cannot go on from an entry it cannot step past
            std::error_code type_error;
            if (!it->is_regular_file(type_error)) continue;
            if (matches_any(it->path().filename().string(), patterns)) found.push_back(it->path().string());
        }
        if (error) out.problems.push_back(name + ": " + error.message());
        std::sort(found.begin(), found.end());
        out.sources.insert(out.sources.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace vmap
