// vantrel-map: reads every source of a code base with the core and writes
// map.json and a static site of the whole code base.
#include <unistd.h>


#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "map/code_base.h"
#include "map/console.h"
#include "map/cp932.h"
#include "map/from_core.h"
#include "map/graph_svg.h"
#include "map/outputs.h"
#include "map/walk.h"
#include "map/workers.h"

#ifndef VANTREL_MAP_VERSION
#define VANTREL_MAP_VERSION "0"
#endif

namespace {

enum map_status { map_ok = 0, map_nothing_read = 1, map_usage = 2, map_cannot_write = 3 };

struct map_options {
    std::vector<std::string> names;
    std::vector<std::string> copy_dirs;
    std::vector<std::string> patterns{"*.CBL", "*.cbl"};
    std::string dialect = "default";
    std::string output = "vantrel-map";
    std::string json_file;
    int jobs = 0;
};

// Standard error, after what standard output holds so far: a message then
// stands after the progress lines before it when both go to one file.
FILE* errors() {
    std::fflush(stdout);
    return stderr;
}

// With VANTREL_MAP_TIMINGS set in the environment, the seconds since the
// start at the end of each phase go to standard error (for measuring).
struct phase_timer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool on = std::getenv("VANTREL_MAP_TIMINGS") != nullptr;
    void mark(const char* phase) const {
        if (!on) return;
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        std::fprintf(errors(), "vantrel-map: %-10s done at %.3f s\n", phase, t.count());
    }
};

// At the end the records and what was made from them are not freed one
// by one: the end of the process gives all their memory back at once
// (freeing the records of 2,000 large programs took 0.025 s). Built for
// the leak checker, everything is freed as usual, so that it can look.
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_MAP_FREE_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_MAP_FREE_AT_END 1
#endif
#endif

int end_of_run(int status) {
#ifndef VANTREL_MAP_FREE_AT_END
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
#endif
    return status;
}

int run(const map_options& o) {
    const phase_timer timer;
    if (o.copy_dirs.size() > vmap::copy_dir_limit) {
        std::fprintf(errors(), "vantrel-map: at most %zu copy libraries (-C)\n", vmap::copy_dir_limit);
        return map_usage;
    }
    vmap::walk_result walk = vmap::collect_sources(o.names, o.patterns);
    for (const std::string& problem : walk.problems) std::fprintf(errors(), "vantrel-map: cannot walk %s\n", problem.c_str());
    if (walk.sources.empty()) {
        std::fprintf(errors(), "vantrel-map: no source found (patterns:");
        for (const std::string& p : o.patterns) std::fprintf(errors(), " %s", p.c_str());
        std::fprintf(errors(), ")\n");
        return map_nothing_read;
    }

    vmap::cp932_converter converter;
    vmap::core_options core{o.copy_dirs, o.dialect};
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    vmap::progress_display progress(stdout, walk.sources.size(), isatty(STDOUT_FILENO) != 0);
    std::vector<vmap::program_data> records;
    try {
        records = vmap::read_sources(walk.sources, core, jobs,
                                     [&](const vmap::program_data& record, size_t done) {
                                         progress.update(record, done, converter);
                                     });
    } catch (const std::exception& e) {
        progress.finish();
        std::fprintf(errors(), "vantrel-map: %s\n", e.what());
        return map_cannot_write;
    }
    progress.finish();
    timer.mark("read");
    for (const vmap::program_data& r : records)
        if (r.status == vmap::read_status::unreadable)
            std::fprintf(errors(), "vantrel-map: skipped %s: %s\n", vmap::readable(converter, r.source).c_str(),
                         r.error.c_str());

    vmap::code_base cb = vmap::build_code_base(std::move(records), jobs);
    timer.mark("code base");
    if (cb.summary.programs_read == 0) {
        std::fprintf(errors(), "vantrel-map: no source could be read; nothing written\n");
        return map_nothing_read;
    }

    const std::string json_file = o.json_file.empty() ? o.output + "/map.json" : o.json_file;
    try {
        vmap::graph_drawer drawer;
        vmap::write_outputs(cb, {o.output, json_file}, converter, &drawer, jobs);
        timer.mark("written");
    } catch (const std::exception& e) {
        std::fprintf(errors(), "vantrel-map: %s\n", e.what());
        return map_cannot_write;
    }
    std::fputs(vmap::summary_text(cb, converter, o.output, json_file).c_str(), stdout);
    return end_of_run(map_ok);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vantrel-map: a browsable map (static site and map.json) of a COBOL code base, "
                 "read with vantrel's scan", "vantrel-map"};
    map_options o;
    app.add_option("SOURCE-OR-FOLDER", o.names, "sources, or folders to walk recursively for sources")
        ->required();
    app.add_option("-C,--copy-dir", o.copy_dirs,
                   "a copy library; may be given several times, searched in order")
        ->type_name("DIR")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("-T,--dialect", o.dialect, "source dialect")
        ->check(CLI::IsMember({"default", "ibm", "hit"}))
        ->default_str("default");
    app.add_option("-o,--output", o.output, "the folder of the site")->type_name("DIR")->default_str("vantrel-map");
    app.add_option("-j,--jobs", o.jobs, "worker processes that read and threads that write (default: all cores)")
        ->check(CLI::PositiveNumber)
        ->type_name("N");
    app.add_option("--json", o.json_file, "where map.json goes (default: DIR/map.json)")->type_name("FILE");
    app.add_option("-p,--pattern", o.patterns, "file names taken from folders (default: *.CBL *.cbl); may be "
                                              "given several times")
        ->type_name("GLOB")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.set_version_flag("--version", "vantrel-map " VANTREL_MAP_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : map_usage;
    }
    return run(o);
}
