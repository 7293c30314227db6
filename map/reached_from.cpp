#include "map/reached_from.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vmap {

namespace {

// The procedures' names, sorted, each with its first place in the list.
class procedure_places {
public:
    explicit procedure_places(const std::vector<procedure_fact>& procedures) {
        by_name_.reserve(procedures.size());
        for (size_t i = 0; i < procedures.size(); ++i) by_name_.emplace_back(procedures[i].name, i);
        std::stable_sort(by_name_.begin(), by_name_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        first_of_.resize(procedures.size());
        for (size_t k = 0; k < by_name_.size(); ++k) {
            const bool first = k == 0 || by_name_[k - 1].first != by_name_[k].first;
            first_of_[by_name_[k].second] = first ? by_name_[k].second : first_of_[by_name_[k - 1].second];
        }
    }
    // The first place of the name, or none.
    size_t find(std::string_view name, size_t none) const {
        auto at = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                                   [](const auto& e, std::string_view n) { return e.first < n; });
        return at != by_name_.end() && at->first == name ? at->second : none;
    }
    // The first place of the name of the procedure at place i.
    size_t first_of(size_t i) const { return first_of_[i]; }

private:
    std::vector<std::pair<std::string_view, size_t>> by_name_;
    std::vector<size_t> first_of_;
};

// One line reaching one procedure, before it is made: where it sorts, the
// procedure's name and the statement (a PERFORM or a GO TO).
struct reach_item {
    size_t place;
    const std::string* procedure;
    const perform_record* perform;  // null: go_to
    const go_to_record* go_to;
    bool range;  // a PERFORM's THRU range, written with it
};

}  // namespace

std::vector<performed_from> reached_from(const faithful_program& f) {
    const procedure_places places(f.procedures);
    const size_t unknown = f.procedures.size();
    std::vector<reach_item> items;
    items.reserve(f.performs.size() + f.go_tos.size());
    for (const perform_record& s : f.performs) {
        if (s.last.empty()) {
            items.push_back({places.find(s.first, unknown), &s.first, &s, nullptr, false});
            continue;
        }
        const size_t a = places.find(s.first, unknown);
        const size_t b = places.find(s.last, unknown);
        if (a == unknown || b == unknown || b < a) {
            items.push_back({a, &s.first, &s, nullptr, true});
            continue;
        }
        // Each procedure of the range sorts where its name first stands.
        for (size_t i = a; i <= b; ++i)
            items.push_back({places.first_of(i), &f.procedures[i].name, &s, nullptr, true});
    }
    for (const go_to_record& s : f.go_tos)
        for (const std::string& t : s.targets) items.push_back({places.find(t, unknown), &t, nullptr, &s, false});
    // Small items sorted, each line then made once in its place.
    std::stable_sort(items.begin(), items.end(),
                     [](const reach_item& a, const reach_item& b) { return a.place < b.place; });
    std::vector<performed_from> out;
    out.reserve(items.size());
    for (const reach_item& r : items) {
        if (r.perform != nullptr) {
            const perform_record& s = *r.perform;
            out.push_back({*r.procedure, s.from, "perform", r.range ? s.first : std::string(),
                           r.range ? s.last : std::string(), s.at});
        } else {
            out.push_back({*r.procedure, r.go_to->from, "go-to", "", "", r.go_to->at});
        }
    }
    return out;
}

std::vector<performed_from> reached_from_plain(const faithful_program& f) {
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
