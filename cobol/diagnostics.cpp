#include "cobol/diagnostics.h"

#include <utility>

namespace cobol {

void diagnostic_list::add(problem kind, location where, std::string text) {
    if (entries.size() >= max_entries) return;
    if (entries.size() + 1 == max_entries) {
        entries.push_back(diagnostic{problem::limit_reached, where, "max_diagnostics"});
        return;
    }
    entries.push_back(diagnostic{kind, where, std::move(text)});
}

}  // namespace cobol
