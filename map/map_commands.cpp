/*
 * Prints, as text or JSON, what a change to some names reaches or how two maps differ, working
 * from map.json alone. The program's main asks is_map_command first, and run_map_command then
 * picks the command. Each command parses its arguments, loads its maps, builds the whole answer as
 * one string and prints it, so trouble met before that leaves standard output without a partial
 * answer.
 */
#include "map/map_commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "map/console.h"
#include "map/impact.h"
#include "map/map_diff.h"
#include "map/map_reader.h"

namespace vmap {

namespace {

// impact: 0 every name found, 1 one unknown, 2 trouble.
// diff: 0 the same, 1 different, 2 trouble.
constexpr int command_trouble = 2;

void trouble(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "vantrel-map: %s\n", console_text(message).c_str());
}

// Output is buffered, so a failed write may show only at the flush; ferror also catches an earlier
// failure that a later flush would not report. Either one replaces the answer's status with 2.
int written(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "vantrel-map: cannot write standard output\n");
        return command_trouble;
    }
    return status;
}

// Parses args (the command's own, its name first); -1 when it may go on.
int parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help too, and exit then prints the help and returns 0. Its other
        // codes are folded into 2, so that a usage error is not taken for the answer 1.
        return app.exit(e) == 0 ? 0 : command_trouble;
    }
    return -1;
}

int run_impact(int argc, char** argv) {
    CLI::App app{"vantrel-map impact: the programs a change to each NAME reaches (a copy member, a program, "
                 "a file or an SQL table), each with one shortest path",
                 "vantrel-map impact"};
    std::vector<std::string> names;
    std::string map_file = "vantrel-map/map.json", kind, format = "text";
    app.add_option("NAME", names, "a copy member, PROGRAM-ID, file or SQL table")->required();
    app.add_option("--map", map_file, "the map.json to read")->type_name("FILE")->default_str("vantrel-map/map.json");
    app.add_option("--kind", kind, "only names of this kind")->check(CLI::IsMember({"member", "program", "file", "table"}));
    app.add_option("--format", format, "output format")->check(CLI::IsMember({"text", "json"}))->default_str("text");
    if (const int status = parse(app, argc, argv); status >= 0) return status;
    const map_reading r = read_map_json(map_file);
    if (!r.error.empty()) {
        trouble(r.error);
        return command_trouble;
    }
    impact_query q;
    q.names = names;
    // Without --kind the && stops before impact_kind_of, and one_kind stays false.
    q.one_kind = !kind.empty() && impact_kind_of(kind, q.kind);
    const std::vector<impact_answer> answers = find_impact(r.map, q);
    const std::string out = format == "json" ? impact_json(r.map, answers) : impact_text(r.map, answers);
    std::fputs(out.c_str(), stdout);
    // One name without a match makes the status 1, though the answers for all names are printed.
    bool all_found = true;
    for (const impact_answer& a : answers) all_found = all_found && !a.found.empty();
    return written(all_found ? 0 : 1);
}

int run_diff(int argc, char** argv) {
    CLI::App app{"vantrel-map diff: what changed between two map.json files of a code base", "vantrel-map diff"};
    std::string old_file, new_file, format = "text";
    app.add_option("OLD.json", old_file, "the earlier map")->required();
    app.add_option("NEW.json", new_file, "the later map")->required();
    app.add_option("--format", format, "output format")->check(CLI::IsMember({"text", "json"}))->default_str("text");
    if (const int status = parse(app, argc, argv); status >= 0) return status;
    const map_reading before = read_map_json(old_file);
    // The second map is read only when the first was read without error, so the message is about
    // the first failure.
    const map_reading after = before.error.empty() ? read_map_json(new_file) : map_reading{};
    if (!before.error.empty() || !after.error.empty()) {
        trouble(before.error.empty() ? after.error : before.error);
        return command_trouble;
    }
    if (before.map.version != after.map.version) {
        trouble(old_file + " is map.json version " + std::to_string(before.map.version) + ", " + new_file +
                " version " + std::to_string(after.map.version) + ": maps of one version compare");
        return command_trouble;
    }
    const map_difference d = diff_maps(before.map, after.map);
    const std::string out = format == "json" ? diff_json(d) : diff_text(d);
    std::fputs(out.c_str(), stdout);
    return written(d.empty() ? 0 : 1);
}

}  // namespace

// Only argv[1] counts: in "vantrel-map -j 4 impact" the last word is a source to map.
bool is_map_command(int argc, char** argv) {
    return argc > 1 && (std::strcmp(argv[1], "impact") == 0 || std::strcmp(argv[1], "diff") == 0);
}

int run_map_command(int argc, char** argv) {
    // Needs is_map_command to have returned true, since any other word would run diff. The shift
    // makes {vantrel-map, impact, X} into {impact, X}, with argc 2.
    if (std::strcmp(argv[1], "impact") == 0) return run_impact(argc - 1, argv + 1);
    return run_diff(argc - 1, argv + 1);
}

}  // namespace vmap
