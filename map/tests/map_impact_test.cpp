// The commands on a map.json: name matching, close names, the mapped root,
// the shortest-path tie rule, and the reader's versions and refusals.
#include <gtest/gtest.h>

#include "map/map_names.h"
#include "map/map_reader.h"
#include "map/reach.h"

namespace vmap {
namespace {

// Tests that run tables of small inputs through the helpers behind the commands and compare whole
// results. Names are matched, ranked by closeness and cut to their common folder; then small
// graphs go through shortest_reach, and the paths helper turns its records into lists of program
// numbers; last, JSON texts go through parse_map_json. Loops use EXPECT with the row's input or
// title as the message where one is given, so one bad row does not hide the next. ASSERT stands
// where later lines index into the result.
TEST(map_names, exact_first_then_ascii_case_blind) {
    // The first three differ only in ASCII case, so a wanted spelling decides between one hit and
    // three. Expected values are positions in this list.
    const std::vector<std::string> names{"Sub01", "SUB01", "sub01", "売上01", "売上01x", "SUB02"};
    struct row {
        const char* wanted;
        std::vector<size_t> want;
    };
    const row rows[] = {
        {"SUB01", {1}},          // exact beats case-blind
        {"sUb01", {0, 1, 2}},    // no exact: every case-blind match, in list order
        {"売上01", {3}},
        {"売上01X", {4}},        // the ASCII letter folds
        {"SUB0", {}},
        {"", {}},
    };
    for (const row& r : rows) EXPECT_EQ(match_names(names, r.wanted), r.want) << r.wanted;
}

TEST(map_names, close_names_nearest_first_at_most_five) {
    struct row {
        std::vector<std::string> names;
        const char* wanted;
        std::vector<std::string> want;
    };
    // Distance ignores case: "tokui2" is 2 from "TOKU", so it follows "TOKUI" at 1. A repeated
    // name is offered once. In the third row all seven names are at distance 1, so name order
    // decides and the cut at five drops A6 and AB. An empty name is not offered, though it is only
    // one edit from "X".
    const row rows[] = {
        {{"SUB01", "SUB02", "URIAGE01", "SUB01"}, "SUB0", {"SUB01", "SUB02"}},
        {{"TOKUI", "tokui2", "SHOHIN"}, "TOKU", {"TOKUI", "tokui2"}},
        {{"AB", "A6", "A5", "A4", "A3", "A2", "A1"}, "A", {"A1", "A2", "A3", "A4", "A5"}},
        {{"AAXX", "BA1"}, "AA1", {"BA1", "AAXX"}},  // distance 1 before 2
        {{"ABCDEFGHIJKL", "ABCDEFGHIJXX"}, "ABCDEFGHIJKX", {"ABCDEFGHIJKL", "ABCDEFGHIJXX"}},
        {{"URIAGE01"}, "SUB0", {}},
        {{""}, "X", {}},
    };
    for (const row& r : rows) EXPECT_EQ(close_names(r.names, r.wanted), r.want) << r.wanted;
    // Two replacements and one insertion make 3 only when case is ignored; compared exactly, no
    // letter would match.
    EXPECT_EQ(edit_distance("kitten", "SITTING"), 3u);
}

TEST(map_names, mapped_root_and_relative_sources) {
    struct row {
        std::vector<std::string> sources;
        const char* root;
    };
    // The root ends just after a slash. AB.CBL and AC.CBL also share the letter A, but the root
    // falls back to "/cb/SRC/". Without sources or folders it is empty.
    const row rows[] = {
        {{"/cb/SRC/A.CBL", "/cb/SRC/sub/B.CBL"}, "/cb/SRC/"},
        {{"/cb/SRC/AB.CBL", "/cb/SRC/AC.CBL"}, "/cb/SRC/"},  // never inside a name
        {{"/cb/SRC/A.CBL"}, "/cb/SRC/"},
        {{"A.CBL", "B.CBL"}, ""},
        {{}, ""},
    };
    for (const row& r : rows) EXPECT_EQ(mapped_root(r.sources), r.root);
    EXPECT_EQ(relative_to("/cb/SRC/", "/cb/SRC/sub/B.CBL"), "sub/B.CBL");
    // A path outside the root comes back whole.
    EXPECT_EQ(relative_to("/cb/SRC/", "/other/B.CBL"), "/other/B.CBL");
}

// Programs 0..n-1 whose name order is rank; the path of each as programs.
std::vector<std::vector<int>> paths(const std::vector<int>& rank, const std::vector<reach_seed>& seeds,
                                    const std::vector<reach_edge>& edges) {
    const std::vector<reached> all = shortest_reach(rank, seeds, edges);
    const reach_paths of(all);
    std::vector<std::vector<int>> out;
    // The order of the records is kept, so the expected lists below also fix the order in which
    // shortest_reach returns programs.
    for (const reached& r : all) {
        std::vector<int> path;
        // The path runs from the seed to the program itself, both included; a seed's own path is
        // just itself.
        for (const reached* step : of.to(r)) path.push_back(step->program);
        out.push_back(path);
    }
    return out;
}

TEST(reach, shortest_path_ties_go_to_name_order) {
    using P = std::vector<std::vector<int>>;
    struct row {
        const char* what;
        // rank[i] is program i's place in name order: {0, 2, 1, 3} puts program 2 before program
        // 1.
        std::vector<int> rank;
        std::vector<reach_seed> seeds;
        std::vector<reach_edge> edges;
        P want;
    };
    // In the third row program 3 is one step from 0, so the longer way over 1 and 2 is ignored;
    // program 2 is two steps away through 1 or 3, and 1 ranks first. In the seeds row rank {2, 0,
    // 1} lists seed 1 before seed 0 and makes 1 the parent of 2. The self-edge of the last row
    // adds nothing.
    const row rows[] = {
        {"two callers reach 3: the first in name order is its parent",
         {0, 1, 2, 3}, {{0, "x"}}, {{0, 2, "call"}, {0, 1, "call"}, {2, 3, "call"}, {1, 3, "call"}},
         {{0}, {0, 1}, {0, 2}, {0, 1, 3}}},
        {"the same with names in the other order",
         {0, 2, 1, 3}, {{0, "x"}}, {{0, 2, "call"}, {0, 1, "call"}, {2, 3, "call"}, {1, 3, "call"}},
         {{0}, {0, 2}, {0, 1}, {0, 2, 3}}},
        {"shorter beats earlier in name",
         {0, 1, 2, 3}, {{0, "x"}}, {{0, 1, "call"}, {1, 2, "call"}, {0, 3, "call"}, {2, 3, "call"}, {3, 2, "call"}},
         {{0}, {0, 1}, {0, 3}, {0, 1, 2}}},
        {"a cycle ends",
         {0, 1, 2}, {{0, "x"}}, {{0, 1, "call"}, {1, 2, "call"}, {2, 0, "call"}},
         {{0}, {0, 1}, {0, 1, 2}}},
        {"two seeds: each program from the nearer, ties in name order",
         {2, 0, 1}, {{0, "x"}, {1, "x"}}, {{0, 2, "call"}, {1, 2, "call"}},
         {{1}, {0}, {1, 2}}},
        {"nothing reached", {0, 1}, {{1, "x"}}, {{1, 1, "call"}}, {{1}}},
    };
    for (const row& r : rows) EXPECT_EQ(paths(r.rank, r.seeds, r.edges), r.want) << r.what;
}

TEST(reach, an_edge_kind_earlier_in_byte_order_wins_between_the_same_two) {
    // The winning kind is given second, so taking the first edge in the list would fail here.
    const std::vector<reached> all =
        shortest_reach({0, 1}, {{0, "x"}}, {{0, 1, "dynamic candidate"}, {0, 1, "call"}});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].how, "call");
    const std::vector<reached> seeds = shortest_reach({0, 1}, {{1, "copy"}, {1, "copy via X"}}, {});
    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds[0].how, "copy");  // the first seed of a program counts
}

TEST(map_reader, versions_and_refusals) {
    // Everything but the version and the programs, ending in a comma so that each row can complete
    // the object.
    const std::string head = R"({"format":"vantrel-map","calls":[],"copy_members":[],"missing_members":[],)";
    struct row {
        std::string text;
        const char* error;  // empty: read
    };
    // Program indexes must be below the number of programs: 0 fails with no programs, and 1 fails
    // with one. A version written as a string counts as unknown, not as 3.
    const row rows[] = {
        {head + R"("version":3,"programs":[]})", ""},
        {head + R"("version":4,"programs":[],"sql_tables":[{"schema":"","table":"T","users":[{"program":0,"kinds":["select"]}]}]})",
         "m.json is not a whole map.json: a program index out of range"},
        {head + R"("version":5,"programs":[]})", "m.json: map.json version 5; this vantrel-map reads versions 3 to 4"},
        {head + R"("version":"3","programs":[]})", "m.json: map.json version unknown; this vantrel-map reads versions 3 to 4"},
        {R"({"version":3,"programs":[]})", "m.json is not a map.json of vantrel-map"},
        {"[1,", "m.json is not JSON (at byte 3: Invalid value.)"},
        {"", "m.json is not JSON (at byte 0: The document is empty.)"},
        {head + R"("version":3,"programs":[{"source":"a","callers":[1]}]})",
         "m.json is not a whole map.json: a program index out of range"},
    };
    for (const row& r : rows) EXPECT_EQ(parse_map_json(r.text, "m.json").error, r.error) << r.text;
}

TEST(map_reader, version_4_files_and_tables_as_the_map_writes_them) {
    // The users of the file name program 1 before program 0, which shows that the reader keeps the
    // written order.
    const std::string text = R"({"format":"vantrel-map","version":4,"missing_members":[],"copy_members":[],
      "programs":[{"source":"/a/A.CBL","program_name":"A","callers":[]},{"source":"/a/B.CBL","program_name":"B","callers":[0]}],
      "calls":[{"from":0,"target":"B","to":1,"resolved_by":"program-id","kind":"cics-link"}],
      "files":[{"assign":"in<&>.dat","literal":true,"users":[{"program":1,"select":"IN-F","modes":["input","i-o"]},
                                                              {"program":0,"select":"F","modes":[]}]}],
      "sql_tables":[{"schema":"SHOP","table":"ORDERS","users":[{"program":1,"kinds":["cursor","fetch"]}]},
                    {"schema":"","table":"T1","users":[{"program":0,"kinds":["delete"]}]}]})";
    const map_reading r = parse_map_json(text, "m.json");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.map.version, 4);
    ASSERT_EQ(r.map.calls.size(), 1u);
    EXPECT_EQ(r.map.calls[0].kind, "cics-link");
    ASSERT_EQ(r.map.files.size(), 1u);
    EXPECT_EQ(r.map.files[0].name, "in<&>.dat");
    EXPECT_EQ(r.map.files[0].bare_name, "");
    ASSERT_EQ(r.map.files[0].users.size(), 2u);
    EXPECT_EQ(r.map.files[0].users[0].program, 1);
    // Several modes are joined with commas; an empty list gives an empty text.
    EXPECT_EQ(r.map.files[0].users[0].mode, "input,i-o");
    EXPECT_EQ(r.map.files[0].users[1].mode, "");
    ASSERT_EQ(r.map.sql_tables.size(), 2u);
    // The schema and table are joined with a dot, and bare_name keeps the table alone. With an
    // empty schema the name has no leading dot, as T1 shows.
    EXPECT_EQ(r.map.sql_tables[0].name, "SHOP.ORDERS");
    EXPECT_EQ(r.map.sql_tables[0].bare_name, "ORDERS");
    EXPECT_EQ(r.map.sql_tables[0].users[0].mode, "cursor,fetch");
    EXPECT_EQ(r.map.sql_tables[1].name, "T1");
}

}  // namespace
}  // namespace vmap
