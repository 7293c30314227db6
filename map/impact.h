// What a change to a name reaches in a map: a copy member (the programs
// that copy it, directly or through members, then their callers), a
// program (its callers), a file or SQL table (the programs that use it,
// then their callers); each program reached with one shortest path.
#pragma once

#include <string>
#include <vector>

#include "map/map_reader.h"
#include "map/reach.h"

namespace vmap {

enum class impact_kind { member, program, file, table };
const char* impact_kind_name(impact_kind k);
// "member", "program", "file", "table"; false for another word.
bool impact_kind_of(const std::string& word, impact_kind& k);

struct impact_target {
    impact_kind kind = impact_kind::member;
    std::string name;    // as the map writes it
    int program = -1;    // a program: its index
    bool missing = false;  // a member found in no copy directory
    std::vector<reached> reach;  // a program's own entry (distance 0) is left out
};

struct impact_answer {
    std::string asked;
    std::vector<impact_target> found;  // grouped by kind, in the kinds' order
    std::vector<std::string> close;    // when nothing was found
};

struct impact_query {
    std::vector<std::string> names;
    bool one_kind = false;
    impact_kind kind = impact_kind::member;
};

std::vector<impact_answer> find_impact(const read_map& m, const impact_query& q);

// What a change to each member, program, file or table of the map reaches,
// by its index there: what find_impact gives for it. The map must outlive
// this; its methods may be called from several threads at once.
class map_impact {
public:
    explicit map_impact(const read_map& m);
    std::vector<reached> of_member(size_t member, bool missing) const;  // copy_members or missing_members
    std::vector<reached> of_program(size_t program) const;  // its callers, without itself
    std::vector<reached> of_file(size_t file) const;
    std::vector<reached> of_table(size_t table) const;

private:
    const read_map& m_;
    reach_graph graph_;
};

// Plain text (control characters escaped) and JSON (members in name order).
std::string impact_text(const read_map& m, const std::vector<impact_answer>& answers);
std::string impact_json(const read_map& m, const std::vector<impact_answer>& answers);

}  // namespace vmap
