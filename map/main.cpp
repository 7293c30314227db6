// vantrel-map: reads every source of a code base with the core and writes
// map.json and a static site of the whole code base.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <thread>

#include "map/code_base.h"
#include "map/console.h"
#include "map/cp932.h"
#include "map/from_core.h"
#include "map/map_commands.h"
#include "map/map_db.h"
#include "map/graph_svg.h"
#include "map/options_check.h"
#include "map/outputs.h"
#include "map/reading.h"
#include "map/run_hooks.h"
#include "map/site_swap.h"
#include "map/stop_signals.h"
#include "map/task_pool.h"
#include "map/walk.h"
#ifdef VANTREL_MAP_TEST_PAUSES
#include "map/test_pauses.h"
#endif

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
    std::string db_file;
    std::string jobs;  // empty: all cores
    std::string format = "fixed";
    bool debug_lines = false;
};

// Standard error, after what standard output holds so far: a message then
// stands after the progress lines before it when both go to one file.
FILE* errors() {
    std::fflush(stdout);
    return stderr;
}

// With VANTREL_MAP_TIMINGS set in the environment, the seconds since the
// start at the end of each phase go to standard error (for measuring),
// with the tasks each thread of the pool took in that phase.
class phase_timer {
public:
    using clock = vmap::task_times::clock;
    // Where the pool's tasks are timed, or null when timings are off.
    vmap::task_times* times() { return times_.get(); }
    void time_tasks(size_t workers) {
        if (on_) times_ = std::make_unique<vmap::task_times>(workers);
    }
    void mark(const char* phase) {
        if (!on_) return;
        const clock::time_point now = clock::now();
        if (times_) std::fputs(times_->report(phase, start_, phase_start_, now).c_str(), errors());
        const std::chrono::duration<double> t = now - start_;
        std::fprintf(errors(), "vantrel-map: %-10s done at %.3f s\n", phase, t.count());
        phase_start_ = now;
    }

private:
    const clock::time_point start_ = clock::now();
    clock::time_point phase_start_ = start_;
    const bool on_ = std::getenv("VANTREL_MAP_TIMINGS") != nullptr;
    std::unique_ptr<vmap::task_times> times_;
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

// A message on standard error, control characters shown as escapes.
void say(const std::string& message) {
    std::fprintf(errors(), "vantrel-map: %s\n", vmap::console_text(message).c_str());
}

// Standard output written to the end: else status 3 with the reason.
int stdout_status(int status) {
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    if (std::fflush(stdout) == 0 && !failed_before) return status;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "vantrel-map: cannot write standard output: %s\n", std::strerror(error));
    return map_cannot_write;
}

// A run stopped by SIGINT, SIGTERM or SIGHUP ends with 128 + the signal.
int stopped(int signal, const char* what) {
    say(std::string("stopped by ") + strsignal(signal) + "; " + what);
    return vmap::stop_signals::status(signal);
}

int run(const map_options& o, const vmap::run_hooks& hooks) {
    phase_timer timer;
    if (o.copy_dirs.size() > vmap::copy_dir_limit) {
        std::fprintf(errors(), "vantrel-map: at most %zu copy libraries (-C)\n", vmap::copy_dir_limit);
        return map_usage;
    }
    int jobs = static_cast<int>(std::min<unsigned>(vmap::max_jobs, std::max(1u, std::thread::hardware_concurrency())));
    if (!o.jobs.empty() && !vmap::parse_jobs(o.jobs, jobs)) {
        say("-j: 1 to " + std::to_string(vmap::max_jobs));
        return map_usage;
    }
    bool free_format = false;
    if (!vmap::parse_format(o.format, free_format)) {
        say("--format: fixed or free");
        return map_usage;
    }
    if (o.output.empty()) {
        say("-o: the site's folder has no name");
        return map_usage;
    }
    // The signals that stop a run are blocked here, before any thread is
    // made, and taken between steps (between two sources, two tasks of the
    // writing): what was made is removed and the previous site stays.
    vmap::stop_signals stop;
    stop.block();
    std::string wrong = vmap::check_copy_dirs(o.copy_dirs);
    vmap::site_swap swap;
    vmap::refusal refused;
    if (wrong.empty()) {
        refused = swap.open(o.output);
        if (refused.status == 0) refused = swap.set_json(o.json_file);
        if (refused.status == 0) refused = swap.set_db(o.db_file);
    }
    if (wrong.empty() && refused.status == 0 && !o.json_file.empty())
        wrong = vmap::check_output_against_inputs("--json", o.json_file, swap.json_target(), o.names, o.patterns,
                                                  o.copy_dirs);
    if (wrong.empty() && refused.status == 0 && !o.db_file.empty())
        wrong = vmap::check_output_against_inputs("--db", o.db_file, swap.db_target(), o.names, o.patterns,
                                                  o.copy_dirs);
    if (!wrong.empty()) refused = {map_usage, wrong};
    if (refused.status != 0) {
        say(refused.message);
        return refused.status;
    }
    vmap::walk_result walk = vmap::collect_sources(o.names, o.patterns, swap.own_files(), hooks);
    for (const std::string& problem : walk.problems) say("cannot walk " + problem);
    if (walk.sources.empty()) {
        std::fprintf(errors(), "vantrel-map: no source found (patterns:");
        for (const std::string& p : o.patterns) std::fprintf(errors(), " %s", p.c_str());
        std::fprintf(errors(), ")\n");
        return map_nothing_read;
    }
    hooks.at("walked");
    timer.mark("walk");
    if (const int signal = stop.pending()) return stopped(signal, "the previous site is as it was");

    vmap::cp932_converter converter;
    vmap::core_options core{o.copy_dirs, o.dialect};
#ifdef VANTREL_MAP_TEST_PAUSES
    // map.json carries the core's records, for the corpus agreement.
    core.keep_record = std::getenv("VANTREL_MAP_CORE_RECORDS") != nullptr;
#endif
    vmap::progress_display progress(stdout, walk.sources.size(), isatty(STDOUT_FILENO) != 0);
    // The one pool of the run: jobs threads read, then write with this one.
    vmap::task_pool pool(jobs);
    timer.time_tasks(pool.workers());
    vmap::read_sources_result read;
    cobol::format_settings format;
    format.ibm_columns = o.dialect == "ibm";
    format.hit_columns = o.dialect == "hit";
    format.debug_lines = o.debug_lines;
    format.free_format = free_format;
    try {
        read = vmap::read_sources(walk.sources, core, format, converter, pool, stop, hooks,
                                  [&](const vmap::program_data& record, size_t done) {
                                      progress.update(record, done, converter);
                                  },
                                  timer.times());
    } catch (const std::exception& e) {
        progress.finish();
        say(e.what());
        return map_cannot_write;
    }
    progress.finish();
    if (read.signal != 0) return stopped(read.signal, "the previous site is as it was");
    timer.mark("read");
    hooks.at("read");
    for (const vmap::program_data& r : read.records)
        if (r.status == vmap::read_status::unreadable) say("skipped " + vmap::readable(converter, r.source) + ": " + r.error);

    const vmap::code_base cb = vmap::build_code_base(std::move(read.records), std::move(read.counts), &pool);
    timer.mark("tables");
    if (cb.summary.programs_read == 0) {
        std::fprintf(errors(), "vantrel-map: no source could be read; nothing written\n");
        return map_nothing_read;
    }
    std::string warning;
    // The view is held to the end of the run, where the process gives its
    // memory back at once: freed here, its strings took 0.1-0.2 s.
    vmap::code_base_view view;
    try {
        const vmap::site_swap::places fresh = swap.make_fresh();
        const auto signalled = [&stop] { return stop.pending() != 0; };
        // The database is written on threads of its own, from here on
        // while the view and the site are made.
        vmap::db_thread db(cb, converter, fresh.db_file, signalled);
        view = vmap::make_code_base_view(cb, converter, std::move(read.views));
        timer.mark("code base");
        vmap::graph_drawer drawer;
        vmap::write_outputs(cb, view, {fresh.site_dir, fresh.json_file, signalled, hooks.page_error, format, timer.times()},
                            converter, &drawer, pool, std::move(read.document_pages));
        timer.mark("site");
        db.finish("cannot write the database " + swap.db_target());
        timer.mark("written");
        if (const int signal = swap.put_in_place(hooks, stop, warning)) {
            swap.discard();
            return stopped(signal, "the previous site is as it was");
        }
    } catch (const std::exception& e) {
        swap.discard();
        if (const int signal = stop.pending()) return stopped(signal, "the previous site is as it was");
        say(e.what());
        return map_cannot_write;
    }
    timer.mark("in place");
    if (!warning.empty()) say(warning);
    const std::string json_file = o.json_file.empty() ? o.output + "/map.json" : o.json_file;
    std::fputs(vmap::summary_text(cb, converter, o.output, json_file).c_str(), stdout);
    if (!o.db_file.empty()) std::printf("database: %s\n", vmap::console_text(o.db_file).c_str());
    if (const int signal = stop.pending()) return end_of_run(stdout_status(stopped(signal, "the new site is in place")));
    return end_of_run(stdout_status(map_ok));
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output is a write error like any other.
    signal(SIGPIPE, SIG_IGN);
    if (vmap::is_map_command(argc, argv)) return vmap::run_map_command(argc, argv);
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
    app.add_option("-j,--jobs", o.jobs, "threads that read the sources and write the outputs, 1 to 4096 "
                                        "(default: all cores)")
        ->type_name("N");
    app.add_option("--format", o.format, "the format of each source's first line: fixed or free (a >>SOURCE "
                                         "directive changes it)")
        ->type_name("fixed|free")
        ->default_str("fixed");
    app.add_flag("--debug-lines", o.debug_lines, "read debugging lines (D or d in column 7) as code");
    app.add_option("--json", o.json_file, "where map.json goes (default: DIR/map.json)")->type_name("FILE");
    app.add_option("--db", o.db_file, "also write the code base as an SQLite database to FILE")->type_name("FILE");
    app.add_option("-p,--pattern", o.patterns, "file names taken from folders (default: *.CBL *.cbl); may be "
                                              "given several times")
        ->type_name("GLOB")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.set_version_flag("--version", "vantrel-map " VANTREL_MAP_VERSION);
    app.footer("Commands on a map.json (see each one's --help):\n"
               "  vantrel-map impact NAME...         what a change to a member, program, file or table reaches\n"
               "  vantrel-map diff OLD.json NEW.json what changed between two maps\n"
               "A folder named impact or diff is mapped when written as a path (./impact).\n");
    // The threads' heaps grow 16 MB at a time: each growth takes the
    // process's memory map lock for writing, on which 15 threads spun for a
    // third of the run (the 200 MB code base on 15 threads, alternating
    // runs: 0.79-1.05 s without, 0.53-0.66 s with 64 MB steps; 16 MB steps
    // 0.41-0.47 s against 64 MB's 0.42-0.54 s, and 27 MB less at the peak).
    mallopt(M_TOP_PAD, 16 << 20);
    // The faithful reading's token tables of a source (a few MB) come from
    // the heap, not from a map of their own made and unmade per source,
    // for the same lock (2,000 sources of bench's small code base on 3
    // threads, alternating runs: reading 3.49-3.77 s without, 2.67-2.69 s
    // with).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    vmap::configure_sqlite();
    const std::string missing_value = vmap::check_option_values(app, argc, argv);
    if (!missing_value.empty()) {
        std::fprintf(stderr, "vantrel-map: %s\n", vmap::console_text(missing_value).c_str());
        return map_usage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e);
        return status == 0 ? 0 : map_usage;
    }
#ifdef VANTREL_MAP_TEST_PAUSES
    const vmap::run_hooks hooks = vmap::test_pauses_from_environment();
#else
    const vmap::run_hooks hooks;
#endif
    return run(o, hooks);
}
