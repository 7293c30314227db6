#include "map/reached_from.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace vmap {

std::vector<performed_from> reached_from(const faithful_program& f) {
    std::map<std::string, size_t> place;  // a procedure's first place in the list
    for (size_t i = 0; i < f.procedures.size(); ++i) place.emplace(f.procedures[i].name, i);
    std::vector<std::pair<size_t, performed_from>> found;
    const size_t unknown = f.procedures.size();
    auto add = [&](const std::string& name, performed_from r) {
        auto at = place.find(name);
        r.procedure = name;
        found.push_back({at == place.end() ? unknown : at->second, std::move(r)});
    };
    for (const perform_record& s : f.performs) {
        if (s.last.empty()) {
            add(s.first, {"", s.from, "perform", "", "", s.at});
            continue;
        }
        auto a = place.find(s.first);
        auto b = place.find(s.last);
        if (a == place.end() || b == place.end() || b->second < a->second) {
            add(s.first, {"", s.from, "perform", s.first, s.last, s.at});
            continue;
        }
        for (size_t i = a->second; i <= b->second; ++i)
            add(f.procedures[i].name, {"", s.from, "perform", s.first, s.last, s.at});
    }
    for (const go_to_record& s : f.go_tos)
        for (const std::string& t : s.targets) add(t, {"", s.from, "go-to", "", "", s.at});
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<performed_from> out;
    for (auto& r : found) out.push_back(std::move(r.second));
    return out;
}

}  // namespace vmap
