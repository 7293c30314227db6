// Everything vantrel-map writes once the code base is read: the site's
// pages and map.json, as a list of tasks that a pool of threads takes in
// turn. The files are the same bytes whatever the number of threads.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cobol/source_lines.h"
#include "map/code_base.h"
#include "map/cp932.h"
#include "map/graph_svg.h"
#include "map/task_pool.h"
#include "map/task_times.h"
#include "map/view.h"

namespace vmap {

// A file made of pieces (map.json: the head, then runs of programs) that
// threads may finish in any order: each piece is written as soon as every
// piece before it is, so that the file is the same whatever the order.
class ordered_pieces {
public:
    // Throws std::runtime_error when the file cannot be made.
    ordered_pieces(const std::string& file, size_t count);
    ~ordered_pieces();
    ordered_pieces(const ordered_pieces&) = delete;
    ordered_pieces& operator=(const ordered_pieces&) = delete;

    void finished(size_t piece, std::string text);
    // After every piece: the tail, and the file closed. Throws
    // std::runtime_error when a piece is missing or a write failed.
    void close(const std::string& tail);

private:
    std::string name_;
    FILE* out_ = nullptr;
    std::mutex lock_;
    std::vector<std::string> texts_;
    std::vector<bool> done_;
    size_t next_ = 0;
    int error_ = 0;  // the first write's failure
};

struct output_places {
    std::string site_dir;   // created when missing
    std::string json_file;  // its folder created when missing
    std::function<bool()> stopped;  // when given, asked before each task: true ends the writing
    // The test build's injected failure: when given, asked before each
    // page is written; an error number makes that write fail with it.
    std::function<int()> page_error;
    // How the sources and members are read (their pages show the lines so).
    cobol::format_settings source_format;
    // When given, each task's span is added to it (for measuring).
    task_times* times = nullptr;
};

// Writes the site (pictures only when drawer is given) and map.json as one
// batch of the pool, the calling thread helping. Throws std::runtime_error
// with the reason when a file cannot be written or the writing was stopped.
// document_pages: per program, the page of vantrel's document (empty:
// none), written with the program's page and linked from it.
void write_outputs(const code_base& cb, const code_base_view& view, const output_places& places,
                   const cp932_converter& c, graph_drawer* drawer, task_pool& pool,
                   std::vector<std::string> document_pages = {});

}  // namespace vmap
