// Names of a map.json as the commands on it compare them: exact first,
// then with ASCII letters compared without regard to case (as the map
// resolves CALL targets; the texts are UTF-8, whose multi-byte characters
// have no ASCII bytes, so only ASCII letters fold). Close names for one
// not found, and sources relative to the mapped root.
#pragma once

#include <string>
#include <vector>

namespace vmap {

std::string fold_ascii(std::string s);

// The positions of names that match wanted: those equal byte for byte when
// there are any, else those equal case-blind; in list order.
std::vector<size_t> match_names(const std::vector<std::string>& names, const std::string& wanted);

// Levenshtein distance of the case-folded texts, by bytes.
size_t edit_distance(const std::string& a, const std::string& b);

// Up to most names close to wanted (distance at most a third of its
// length, and at least 2), nearest first, then in byte order; no repeats.
std::vector<std::string> close_names(const std::vector<std::string>& names, const std::string& wanted,
                                     size_t most = 5);

// The folder that holds all the sources: their longest common prefix cut
// after its last "/" (empty when they share none).
std::string mapped_root(const std::vector<std::string>& sources);
// source without root, when it starts with it.
std::string relative_to(const std::string& root, const std::string& source);

}  // namespace vmap
