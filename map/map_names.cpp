/*
 * Compares names and paths as plain byte strings. Folding ASCII case underlies both the blind
 * matching and the edit distance, and that distance ranks the suggestions for a name. The two path
 * functions pair up: one finds a root ending in "/", the other cuts it off a source. No state is
 * kept between calls.
 */
#include "map/map_names.h"

#include <algorithm>
#include <set>
#include <utility>

namespace vmap {

std::string fold_ascii(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

std::vector<size_t> match_names(const std::vector<std::string>& names, const std::string& wanted) {
    std::vector<size_t> exact, blind;
    const std::string folded = fold_ascii(wanted);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == wanted) exact.push_back(i);
        else if (fold_ascii(names[i]) == folded) blind.push_back(i);
    }
    return exact.empty() ? blind : exact;
}

size_t edit_distance(const std::string& a_in, const std::string& b_in) {
    const std::string a = fold_ascii(a_in), b = fold_ascii(b_in);
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Still the previous row's value; it must be saved before the overwrite, because the
            // next column needs it as its diagonal.
            const size_t above = row[j];
            const size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> close_names(const std::vector<std::string>& names, const std::string& wanted,
                                     size_t most) {
    // Integer division: 12 bytes allow 4 edits, while 3 bytes would allow 1 and so get the floor
    // of 2.
    const size_t limit = std::max<size_t>(2, wanted.size() / 3);
    // Pairs sort by distance, then by name, so walking the set gives the result order. Equal names
    // have equal distances and collapse into one entry.
    std::set<std::pair<size_t, std::string>> near;
    for (const std::string& n : names) {
        if (n.empty()) continue;
        const size_t d = edit_distance(n, wanted);
        if (d <= limit) near.insert({d, n});
    }
    std::vector<std::string> out;
    for (const auto& [d, n] : near) {
        if (out.size() == most) break;
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

std::string mapped_root(const std::vector<std::string>& sources) {
    if (sources.empty()) return {};
    std::string prefix = sources[0];
    for (const std::string& s : sources) {
        size_t n = 0;
        while (n < prefix.size() && n < s.size() && prefix[n] == s[n]) ++n;
        prefix.resize(n);
    }
    // The common prefix can end inside a name: "src/ab" and "src/ac" share "src/a", which is cut
    // to "src/".
    const size_t slash = prefix.rfind('/');
    return slash == std::string::npos ? std::string() : prefix.substr(0, slash + 1);
}

std::string relative_to(const std::string& root, const std::string& source) {
    if (!root.empty() && source.compare(0, root.size(), root) == 0) return source.substr(root.size());
    return source;
}

}  // namespace vmap
