// Reading the sources on the run's pool: each thread reads with a
// core_reader of its own (made on that thread, so that its run state is
// the thread's alone), taking the sources in turn, and makes at once what
// a record yields without any other: its view and its section counts.
// (Its parts of map.json are not made here: made while reading they held
// all of map.json's programs in memory, 70 MB more at the peak for the
// 200 MB code base, and were no faster than made while writing.)
// The map opens each source itself without waiting (a FIFO or a device is
// never opened blocking) and hands the open file to the core.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cobol/source_lines.h"
#include "map/code_base.h"
#include "map/cp932.h"
#include "map/from_core.h"
#include "map/run_hooks.h"
#include "map/stop_signals.h"
#include "map/task_pool.h"
#include "map/task_times.h"
#include "map/view.h"

namespace vmap {

// A source opened for reading (fd), or why it is not read (fd -1): the
// system's reason, "not a regular file", or a name that vantrel reads with
// a "/" for its "\".
struct opened_source {
    int fd = -1;
    std::string refusal;
};
opened_source open_source(const std::string& name);

struct read_sources_result {
    // The programs of the faithful reading, source after source, each
    // source's in the order they begin; an unreadable source gives one.
    std::vector<program_data> records;
    std::vector<program_view> views;     // per record
    std::vector<record_counts> counts;   // per record
    // Per record: the page of vantrel's document (document_page.h) of its
    // source, made on the reading thread, the core's bytes released; held
    // by the source's first program only, empty when the source was not read.
    std::vector<std::string> document_pages;
    int signal = 0;  // a stop signal met between two sources: the rest was not read
};

// Called on the thread that called read_sources, once per source as it
// is done, with the core's record (done: how many so far).
using progress_fn = std::function<void(const program_data& record, size_t done)>;

// Reads every source on the pool's threads, with the core and with the
// faithful reading (format: its column rules; members as the core finds
// them, each read once per run); the calling thread shows the progress
// meanwhile. A stop signal pending before a source ends the
// reading. hooks: "source" after each source is read. times: when given,
// each source's span is added to it.
read_sources_result read_sources(const std::vector<std::string>& sources, const core_options& options,
                                 const cobol::format_settings& format, const cp932_converter& c, task_pool& pool, const stop_signals& stop,
                                 const run_hooks& hooks, const progress_fn& progress, task_times* times = nullptr);

}  // namespace vmap
